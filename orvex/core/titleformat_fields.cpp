/*
 * Reads a track's fields for title formatting and search. TrackView reads metadata, path, length
 * and size from the host's Track when there is one, otherwise through the metadb_handle.
 * FieldRef::resolve maps a name once to a kind and field ids, and field_value turns a FieldRef and
 * a TrackView into text. Built values such as track numbers, lengths and sizes are written into
 * the caller's scratch string, so the answered view lasts only until that string changes.
 */
#include "orvex/core/titleformat_fields.h"

#include <cmath>

#include "orvex/core/titleformat_text.h"
#include "orvex/core/track.h"

namespace orvex::core {

TrackView::TrackView(const Track& track) : handle_(track), track_(&track) {}

// When Track::of answers null, every accessor below reads through the handle instead.
TrackView::TrackView(const metadb_handle& handle) : handle_(handle), track_(Track::of(&handle)) {}

const char* TrackView::meta(field_id id) const {
    if (track_) return track_->meta_value(id);
    // The handle's lookup takes a name, so the interned id is turned back into its text on every
    // call.
    return handle_.get_meta(FieldNames::name(id).c_str());
}

const char* TrackView::path() const {
    const char* p = handle_.get_path();
    // A null path reads as empty, so the filename and directoryname fields are empty too, and so
    // is title when it falls back to the file name.
    return p ? p : "";
}

double TrackView::length() const { return handle_.get_length(); }

uint64_t TrackView::file_size() const { return track_ ? track_->file_size() : handle_.get_filestats().size; }

FieldRef FieldRef::resolve(std::string_view name) {
    // The lowered name is both interned and matched, so "Title" and "TITLE" resolve to the same
    // ref.
    std::string lower = to_lower(name);
    FieldRef f;
    f.id = FieldNames::intern(lower);
    static constexpr struct {
        std::string_view name;
        FieldKind kind;
    } computed[] = {
        {"title", FieldKind::title},
        {"album artist", FieldKind::album_artist},
        {"tracknumber", FieldKind::tracknumber},
        {"length", FieldKind::length},
        {"length_seconds", FieldKind::length_seconds},
        {"filesize", FieldKind::filesize},
        {"path", FieldKind::path},
        {"filename", FieldKind::filename},
        {"directoryname", FieldKind::directoryname},
    };
    for (const auto& c : computed) {
        if (c.name == lower) f.kind = c.kind;
    }
    // Only album artist gets a fallback, so for a plain metadata field that is absent, field_value
    // answers false.
    if (f.kind == FieldKind::album_artist) f.fallback = FieldNames::intern("artist");
    return f;
}

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string_view last_component(std::string_view path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view file_name(std::string_view path) {
    std::string_view name = last_component(path);
    size_t dot = name.rfind('.');
    // A name that starts with a dot (".hidden") is kept whole, and "a.tar.gz" loses only ".gz".
    return (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
}

std::string_view directory_name(std::string_view path) {
    size_t end = path.size();
    while (end > 0 && !is_separator(path[end - 1])) --end;
    // With no separator, the file sits in no named folder. Example: for "a/b/c.mp3" end stops at
    // 4, and last_component("a/b") gives "b".
    if (end == 0) return {};
    return last_component(path.substr(0, end - 1));
}

int64_t whole_seconds(double length) {
    // The negated test also catches NaN. The clamp keeps llround inside int64_t for huge or
    // infinite lengths.
    if (!(length > 0)) return 0;
    if (length > 9.0e15) return int64_t(9.0e15);
    return std::llround(length);
}

void track_number(std::string_view value, std::string& scratch) {
    size_t digits = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    if (digits == 0) {
        scratch.assign(value);
        return;
    }
    scratch.clear();
    // Example: "3/12" has one leading digit and gives "03", while "123" stays "123".
    if (digits == 1) scratch.push_back('0');
    scratch.append(value.substr(0, digits));
}

}  // namespace

bool field_value(const FieldRef& field, const TrackView& track, std::string& scratch, std::string_view& value) {
    switch (field.kind) {
        case FieldKind::meta:
        case FieldKind::album_artist: {
            const char* v = track.meta(field.id);
            // A missing album artist reads the artist field; for the meta kind fallback is
            // no_field, so there is no second read.
            if (!v && field.fallback != no_field) v = track.meta(field.fallback);
            if (!v) return false;
            value = v;
            return true;
        }
        case FieldKind::title: {
            const char* v = track.meta(field.id);
            // Title is never missing: without the field it is the file name without its extension.
            value = v ? std::string_view(v) : file_name(track.path());
            return true;
        }
        case FieldKind::tracknumber: {
            const char* v = track.meta(field.id);
            if (!v) return false;
            track_number(v, scratch);
            value = scratch;
            return true;
        }
        case FieldKind::length: {
            int64_t s = whole_seconds(track.length());
            scratch.clear();
            append_integer(scratch, s / 60);
            scratch.push_back(':');
            // Example: 125.4 seconds rounds to 125, which gives "2:" then a padded "05".
            if (s % 60 < 10) scratch.push_back('0');
            append_integer(scratch, s % 60);
            value = scratch;
            return true;
        }
        case FieldKind::length_seconds:
            scratch.clear();
            append_integer(scratch, whole_seconds(track.length()));
            value = scratch;
            return true;
        case FieldKind::filesize:
            scratch = std::to_string(track.file_size());
            value = scratch;
            return true;
        case FieldKind::path: value = track.path(); return true;
        case FieldKind::filename: value = file_name(track.path()); return true;
        case FieldKind::directoryname: value = directory_name(track.path()); return true;
    }
    return false;
}

}  // namespace orvex::core
