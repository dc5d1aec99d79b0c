#pragma once
// The binary form of a store of tracks (orvex/core/track.h), kept in the profile so that the
// next start reads a library source in a fraction of its parse time. The form is the store's
// own layout: the text pool (its texts grouped by the field that first uses them), the value
// table, the schemas by field name and a column per track property, behind a header that
// names the source (its path, size and modification time) and a checksum of everything
// after it. The store reads it where it is mapped, so what a run never reads (the titles, the
// paths) is never paged in.
//
// A form that does not match its source, does not check out or does not hold together is
// refused, and the caller reads the source again. Reading never trusts the bytes: every count
// is checked against what is left before anything is allocated, and every offset against the
// pool or table it points into when it is read.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvex::core {

class TrackStore;

// What identifies the state of a source: its path, size and modification time.
struct SourceStamp {
    std::string path;
    uint64_t size = 0;
    int64_t modified = 0;

    friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

class TrackImage {
public:
    using Checked = std::function<void(std::string_view)>;
    // Where write() puts a form: the body (every byte after the header) part by part in
    // order, then the header, whose checksum and sizes are known only at the end.
    class Output {
    public:
        virtual ~Output() = default;
        virtual void put(std::string_view part) = 0;
        // The body put so far, whole, for its checksum; sets `checked` to what is to be
        // handed each part once the checksum has read it.
        virtual std::string_view body(Checked& checked) = 0;
        virtual void put_header(std::string_view header) = 0;
    };
    // The finished store in binary form, for the source `stamp`, put into `out` as it is
    // made: no more than a block of it is held. Throws what `out` throws.
    static void write(const TrackStore& store, const SourceStamp& stamp, Output& out);
    // The same in one string, for small stores.
    static std::string write(const TrackStore& store, const SourceStamp& stamp);
    // A new finished store (owned by the caller, who gives it up) from `bytes`, or null when
    // they are not the form of the source `stamp` (another source, a changed one, damage).
    // The store reads its texts and values in place: `bytes` must stay as they are while
    // `backing` lives, and the store keeps `backing` as long as it lives itself. `unused`, when
    // given, is set to the part of `bytes` that the store has copied and no longer reads.
    // `checked`, when given, is handed each part of `bytes` once the checksum has read it: the
    // store reads those bytes again only where it is asked for them.
    static TrackStore* read(std::string_view bytes, const SourceStamp& stamp, std::shared_ptr<const void> backing,
                            std::string_view* unused = nullptr, const Checked& checked = {});

    // The header is 88 bytes: magic (8), checksum (8), source size (8), source time (8), path
    // bytes (8), then the counts; the checksum covers every byte after it.
    static constexpr size_t header_bytes = 88;
    static uint64_t checksum(std::string_view body);
    static uint64_t checksum(std::string_view body, const Checked& checked);
};

}  // namespace orvex::core
