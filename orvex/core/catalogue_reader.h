#pragma once
// Tab-separated catalogues of tracks: a header row of field names, then one track per row.
// The columns `path`, `length` (seconds, decimal) and `filesize` (bytes) are reserved (their
// names are matched without regard to case); every other column is a metadata field named
// by its header cell. Rows end with LF or CRLF; a UTF-8 byte-order mark is passed over.
// There is no quoting: a cell is the text between two tabs.
//
// Empty rows are ignored and empty cells give no field. A row without a path, with a length
// or size that is not a number, or with more cells than the header is skipped and reported
// with its line number; a row with fewer cells has the missing ones empty.
//
// The text is fed in blocks of any size; cells are views into the block, never copied
// except into the track itself.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::core {

class CatalogueReader {
public:
    struct Row {
        std::string_view path;
        double length = 0;
        uint64_t filesize = 0;
        // Metadata of the row; the vector and its strings are reused from row to row.
        const std::vector<std::pair<std::string, std::string>>* meta = nullptr;
    };
    using RowSink = std::function<void(const Row&)>;
    using Report = std::function<void(const std::string&)>;

    // `name` names the catalogue in reports.
    CatalogueReader(std::string name, RowSink sink, Report report);

    // Throws exception_io_data when the header has no path column.
    void feed(const char* data, size_t size);
    // Ends the text (a last row without a line end counts) and reports the skipped rows
    // that were not reported one by one.
    void finish();

    size_t rows_read() const { return rows_; }
    size_t rows_skipped() const { return skipped_; }

private:
    void line(std::string_view text);
    void header(std::string_view text);
    void row(std::string_view text);
    void skip(const std::string& reason);

    std::string name_;
    RowSink sink_;
    Report report_;
    std::string carry_;  // a row split across two blocks
    bool have_header_ = false;
    bool first_bytes_ = true;
    size_t line_no_ = 0;
    size_t rows_ = 0;
    size_t skipped_ = 0;

    enum class Column : uint8_t { path, length, filesize, meta };
    std::vector<Column> columns_;
    std::vector<size_t> meta_slot_;  // column -> index into meta names
    std::vector<std::string> meta_names_;
    std::vector<std::pair<std::string, std::string>> meta_;
};

}  // namespace orvex::core
