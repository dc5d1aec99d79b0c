#pragma once
// A kept form (orvex/core/track_image.h) written straight into a temporary file beside its
// place and renamed there once whole and flushed: a form is whole or absent, and never held
// in memory while it is written.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "orvex/core/mapped_file.h"
#include "orvex/core/track_image.h"

namespace orvex::core {

class FormFile final : public TrackImage::Output {
public:
    // Throws exception_io when the temporary file cannot be made.
    explicit FormFile(const std::string& path);
    // Removes the temporary file unless the form was committed.
    ~FormFile() override;
    FormFile(const FormFile&) = delete;
    FormFile& operator=(const FormFile&) = delete;

    // Each throws exception_io when the file cannot be written, read back or renamed.
    void put(std::string_view part) override;
    std::string_view body(TrackImage::Checked& checked) override;
    void put_header(std::string_view header) override;
    void commit();

private:
    std::filesystem::path target_, part_;
    std::ofstream out_;
    std::unique_ptr<MappedFile> mapped_;
    bool committed_ = false;
};

}  // namespace orvex::core
