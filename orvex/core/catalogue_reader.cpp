/*
 * Splits fed text into lines, even across block boundaries, and routes them by position: the first
 * line is parsed as the header and fixes the role of each column, and each later line becomes a
 * Row handed to the sink, or is skipped with a reason. Skipped rows are counted, the first ten are
 * reported one by one, and finish() reports the rest as a single total. The header must have been
 * seen by the time finish() is called.
 */
#include "orvex/core/catalogue_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "host/exceptions.h"

namespace orvex::core {

namespace {

// How many skipped rows skip() reports one by one.
constexpr size_t reported_rows = 10;

// Folds only ASCII letters, so "PATH" matches "path", but non-ASCII letters must match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Calls `cell` for each tab-separated cell of `text`; stops early when it answers false.
template <class F>
void for_each_cell(std::string_view text, F cell) {
    // Text without a tab yields one cell; a trailing tab yields a last empty cell, and empty text
    // yields one empty cell.
    size_t start = 0;
    for (size_t index = 0;; ++index) {
        const void* tab = std::memchr(text.data() + start, '\t', text.size() - start);
        size_t end = tab ? size_t(static_cast<const char*>(tab) - text.data()) : text.size();
        if (!cell(index, text.substr(start, end - start))) return;
        if (!tab) return;
        start = end + 1;
    }
}

}  // namespace

CatalogueReader::CatalogueReader(std::string name, RowSink sink, Report report)
    : name_(std::move(name)), sink_(std::move(sink)), report_(std::move(report)) {}

void CatalogueReader::feed(const char* data, size_t size) {
    std::string_view rest(data, size);
    // A line left unfinished by the previous block is completed with this block's text up to its
    // first newline and parsed as one contiguous string.
    if (!carry_.empty()) {
        size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) {
            carry_.append(rest);
            return;
        }
        carry_.append(rest.substr(0, nl));
        std::string joined;
        // The swap empties carry_ before line() runs, so a header exception leaves no stale text
        // behind.
        joined.swap(carry_);
        line(joined);
        rest.remove_prefix(nl + 1);
    }
    for (;;) {
        const void* nl = std::memchr(rest.data(), '\n', rest.size());
        if (!nl) break;
        size_t len = size_t(static_cast<const char*>(nl) - rest.data());
        line(rest.substr(0, len));
        rest.remove_prefix(len + 1);
    }
    // Copies the unfinished tail, since the caller's block is not kept after feed() returns.
    carry_.assign(rest);
}

void CatalogueReader::finish() {
    if (!carry_.empty()) {
        std::string last;
        last.swap(carry_);
        line(last);
    }
    // Also thrown for empty input.
    if (!have_header_) throw exception_io_data(name_ + " has no header row");
    // With 13 skipped rows, 10 were reported individually and this adds "3 more rows skipped".
    if (skipped_ > reported_rows && report_)
        report_(name_ + ": " + std::to_string(skipped_ - reported_rows) + " more rows skipped");
}

void CatalogueReader::line(std::string_view text) {
    // Counts every line, including the header and empty lines, so reported numbers match the
    // file's lines.
    ++line_no_;
    if (first_bytes_) {
        first_bytes_ = false;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    }
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // The first line is always the header, even when it is empty; an empty first line gives one
    // unnamed column and then throws for lack of a path.
    if (!have_header_) {
        header(text);
        return;
    }
    if (!text.empty()) row(text);
}

void CatalogueReader::header(std::string_view text) {
    bool has_path = false;
    for_each_cell(text, [&](size_t, std::string_view cell) {
        if (equals_ignoring_case(cell, "path")) {
            columns_.push_back(Column::path);
            has_path = true;
        } else if (equals_ignoring_case(cell, "length")) {
            columns_.push_back(Column::length);
        } else if (equals_ignoring_case(cell, "filesize")) {
            columns_.push_back(Column::filesize);
        } else {
            columns_.push_back(Column::meta);
        }
        // Records the index the name would take; it is only read for meta columns, whose name is
        // appended on the next line.
        meta_slot_.push_back(meta_names_.size());
        if (columns_.back() == Column::meta) meta_names_.emplace_back(cell);
        return true;
    });
    if (!has_path) throw exception_io_data(name_ + ": the header row has no \"path\" column");
    have_header_ = true;
}

void CatalogueReader::row(std::string_view text) {
    Row out;
    size_t used = 0;
    std::string reason;
    for_each_cell(text, [&](size_t index, std::string_view cell) {
        if (index >= columns_.size()) {
            reason = "more cells than the header row";
            return false;
        }
        switch (columns_[index]) {
            case Column::path:
                // A view into the line, valid only while sink_ runs; if the header names path
                // twice, the later cell wins.
                out.path = cell;
                break;
            case Column::length:
                if (!cell.empty()) {
                    // The whole cell must parse: "3.5s" stops early and is rejected, as are NaN,
                    // infinity and negatives.
                    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), out.length);
                    if (ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(out.length) ||
                        out.length < 0) {
                        reason = "length \"" + std::string(cell) + "\" is not a number of seconds";
                        return false;
                    }
                }
                break;
            case Column::filesize:
                if (!cell.empty()) {
                    // The unsigned parse rejects a leading minus and values beyond 64 bits.
                    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), out.filesize);
                    if (ec != std::errc() || end != cell.data() + cell.size()) {
                        reason = "file size \"" + std::string(cell) + "\" is not a number of bytes";
                        return false;
                    }
                }
                break;
            case Column::meta:
                // Columns with an empty header name give no field.
                if (!cell.empty() && !meta_names_[meta_slot_[index]].empty()) {
                    // Entries are reused from earlier rows; the vector grows only when this row
                    // has more fields than any row before it.
                    if (used == meta_.size()) meta_.emplace_back();
                    meta_[used].first = meta_names_[meta_slot_[index]];
                    meta_[used].second.assign(cell);
                    ++used;
                }
                break;
        }
        return true;
    });
    // Also catches a row with too few cells to reach the path column.
    if (reason.empty() && out.path.empty()) reason = "no path";
    if (!reason.empty()) {
        skip(reason);
        return;
    }
    // Drops entries left over from a longer earlier row.
    meta_.resize(used);
    out.meta = &meta_;
    ++rows_;
    sink_(out);
}

void CatalogueReader::skip(const std::string& reason) {
    ++skipped_;
    if (skipped_ <= reported_rows && report_)
        report_(name_ + ", line " + std::to_string(line_no_) + ": row skipped, " + reason);
}

}  // namespace orvex::core
