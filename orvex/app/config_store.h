#pragma once
// Each component's configuration stream, kept as `<profile>/config/<component file name>.bin`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex::app {

class ConfigStore {
public:
    explicit ConfigStore(std::string profile_folder);

    // The stored stream, or nothing when there is none yet. Throws exception_io when the
    // file exists but cannot be read.
    std::optional<std::vector<uint8_t>> load(const std::string& component_file_name) const;
    // Writes a temporary file beside the target and renames it over the target, so an
    // interrupted save leaves the previous stream intact. Throws exception_io on failure.
    void save(const std::string& component_file_name, const std::vector<uint8_t>& bytes) const;

    std::string path_of(const std::string& component_file_name) const;

    // Creates the profile's configuration folder (and the profile) when missing, so that a
    // profile that can never be written is known before anything runs. Throws exception_io.
    void prepare() const;

private:
    std::string folder_;
};

}  // namespace orvex::app
