/*
 * Encodes the stored playlists to bytes and decodes them back. encode appends each field in order
 * through put and put_text, then writes a checksum of the body into the header's reserved slot.
 * decode checks the magic and the checksum first, then walks the body with Reader, whose every
 * read is bounded by the bytes left. It fills a scratch value that replaces the output only when
 * the whole body was consumed and the active index fits.
 */
#include "orvex/core/playlist_file.h"

#include <cmath>
#include <cstring>

namespace orvex::core {

namespace {

constexpr char magic[8] = {'O', 'R', 'V', 'X', 'P', 'L', 'S', '1'};
// Sixteen bytes: the magic, then the checksum slot that encode fills last and decode reads before
// anything else.
constexpr size_t header_bytes = sizeof magic + 8;

// Starts from a fixed seed and, for each byte in turn, XORs the byte in and then multiplies by a
// fixed factor, wrapping mod 2^64.
uint64_t checksum(const uint8_t* p, size_t n) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < n; ++i) {
        hash ^= p[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

template <class T>
void put(std::vector<uint8_t>& out, T value) {
    // Grows the buffer by the value's size and copies its bytes as they lie in memory; e.g. a
    // uint32_t adds 4 bytes.
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

void put_text(std::vector<uint8_t>& out, std::string_view text) {
    // A text is a 32-bit byte count followed by the raw bytes, with no terminator.
    put<uint32_t>(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    template <class T>
    bool get(T& value) {
        // Compares against the bytes left instead of adding to at_, so the check cannot overflow;
        // a short read leaves both value and position unchanged.
        if (bytes_.size() - at_ < sizeof value) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool text(std::string& out) {
        uint32_t n = 0;
        // The length is checked against what remains before copying, so a huge count from damaged
        // bytes fails instead of reading past the end.
        if (!get(n) || bytes_.size() - at_ < n) return false;
        out.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    // A count of records of at least `least` bytes each, checked against what is left.
    bool count(uint32_t& n, size_t least) { return get(n) && n <= (bytes_.size() - at_) / least; }
    // decode requires this, so bytes left over after the last playlist make the form malformed.
    bool done() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

bool read_item(Reader& in, StoredItem& item) {
    uint32_t fields = 0;
    // Each field is two texts, so at least 8 bytes of counts; e.g. with 20 bytes left a field
    // count of 2 passes and 3 fails.
    if (!in.text(item.path) || !in.get(item.length) || !in.get(item.size) || !in.count(fields, 8)) return false;
    // A NaN, infinite or negative length is refused even when the checksum matched.
    if (!std::isfinite(item.length) || item.length < 0) return false;
    item.meta.resize(fields);
    for (auto& [name, value] : item.meta)
        if (!in.text(name) || !in.text(value)) return false;
    return true;
}

}  // namespace

std::vector<uint8_t> PlaylistFile::encode(const StoredPlaylists& playlists) {
    std::vector<uint8_t> out;
    for (char c : magic) out.push_back(uint8_t(c));
    // Placeholder for the checksum, overwritten once the body is complete.
    put<uint64_t>(out, 0);
    put<uint32_t>(out, playlists.active);
    put_text(out, playlists.order);
    put<uint32_t>(out, uint32_t(playlists.playlists.size()));
    for (const StoredPlaylist& list : playlists.playlists) {
        put_text(out, list.name);
        put<uint32_t>(out, uint32_t(list.items.size()));
        for (const StoredItem& item : list.items) {
            put_text(out, item.path);
            put<double>(out, item.length);
            put<uint64_t>(out, item.size);
            put<uint32_t>(out, uint32_t(item.meta.size()));
            for (const auto& [name, value] : item.meta) {
                put_text(out, name);
                put_text(out, value);
            }
        }
    }
    // The sum covers only the body after the header, so neither the magic nor its own slot is
    // included.
    const uint64_t sum = checksum(out.data() + header_bytes, out.size() - header_bytes);
    std::memcpy(out.data() + sizeof magic, &sum, sizeof sum);
    return out;
}

bool PlaylistFile::decode(std::string_view bytes, StoredPlaylists& out, std::string& problem) {
    // Cleared first so each early failure leaves an empty result; parsed data goes into read and
    // is moved in only at the end.
    out = StoredPlaylists{};
    if (bytes.size() < header_bytes || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        problem = bytes.size() < header_bytes ? "truncated" : "not a playlist file";
        return false;
    }
    uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + sizeof magic, sizeof sum);
    const std::string_view body = bytes.substr(header_bytes);
    // Checked before parsing, so a damaged body is reported as a mismatch rather than as
    // malformed.
    if (checksum(reinterpret_cast<const uint8_t*>(body.data()), body.size()) != sum) {
        problem = "checksum mismatch";
        return false;
    }
    Reader in(body);
    StoredPlaylists read;
    uint32_t lists = 0;
    // Every playlist takes at least its name's count and its item count; an item at least
    // its path's count, length, size and field count.
    bool ok = in.get(read.active) && in.text(read.order) && in.count(lists, 8);
    if (ok) read.playlists.resize(lists);
    for (size_t i = 0; ok && i < read.playlists.size(); ++i) {
        StoredPlaylist& list = read.playlists[i];
        uint32_t items = 0;
        // e.g. with 100 bytes left at most 4 items fit (100 / 24), so a count of 5 fails before
        // any item is allocated.
        ok = in.text(list.name) && in.count(items, 24);
        if (ok) list.items.resize(items);
        for (size_t j = 0; ok && j < list.items.size(); ++j) ok = read_item(in, list.items[j]);
    }
    // A body with bytes left over is refused just like one that ends early.
    if (!ok || !in.done()) {
        problem = "malformed";
        return false;
    }
    // Only an index into the decoded playlists or the no_active marker is accepted.
    if (read.active != StoredPlaylists::no_active && read.active >= read.playlists.size()) {
        problem = "active playlist out of range";
        return false;
    }
    out = std::move(read);
    return true;
}

}  // namespace orvex::core
