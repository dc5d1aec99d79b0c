#pragma once
// The host's media library: tracks from folders of WAV files (scanned recursively) and from
// tab-separated catalogues (orvex/core/catalogue_reader.h), listed in ascending identity
// order (the address of the track object). A file that cannot be read is skipped and
// reported by name; the rest loads. WAV tracks can be decoded for playback. Each source
// added is one store of tracks (orvex/core/track.h), listed without counting references.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/library.h"
#include "orvex/core/pcm.h"
#include "orvex/core/track_image.h"
#include "orvex/core/wav_reader.h"

namespace orvex::core {

class TrackStore;

// An entry of the library's listing: a track the library owns, listed without a reference.
class LibraryItem {
public:
    explicit LibraryItem(metadb_handle* track) : track_(track) {}
    metadb_handle* get_ptr() const { return track_; }
    metadb_handle* operator->() const { return track_; }

private:
    metadb_handle* track_;
};

class Library {
public:
    using Report = std::function<void(const std::string&)>;
    explicit Library(Report report);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Where the binary forms of added catalogues are kept (orvex/core/track_image.h); empty
    // (the default) keeps none. A catalogue added again, in this run or a later one, is read
    // from its form while the catalogue is unchanged, and parsed again otherwise.
    void set_image_folder(std::string folder) { image_folder_ = std::move(folder); }

    // A folder, a .tsv catalogue or a single .wav file. Answers the tracks added.
    // Throws exception_io when the path is none of these.
    size_t add_path(const std::string& path);
    size_t add_folder(const std::string& folder);
    size_t add_catalogue(const std::string& file);
    size_t add_wav(const std::string& file);
    void clear();

    // Ascending identity order; the tracks of one source in the order they were read.
    const std::vector<LibraryItem>& items() const { return items_; }
    size_t size() const { return items_.size(); }

    // The decoded audio of a WAV track of this library; null for catalogue tracks and for
    // files that can no longer be read (reported).
    std::shared_ptr<const Pcm> decode(const metadb_handle* track) const;

    // The library_manager_v2 service over this library.
    service_ptr_t<library_manager> service();

private:
    struct WavSource {
        std::string path;
        WavInfo info;
    };
    // Lists the finished store's tracks and keeps it; answers its size.
    size_t add_store(TrackStore* store);
    size_t add_wav_store(TrackStore* store, std::vector<WavSource> sources);
    bool load_wav(const std::string& path, TrackStore& store, std::vector<WavSource>& sources);

    // The form of `file`'s store in the image folder: its name, and the source's stamp.
    bool image_of(const std::string& file, std::string& image, SourceStamp& stamp) const;

    Report report_;
    std::string image_folder_;
    std::vector<LibraryItem> items_;
    std::vector<TrackStore*> stores_;
    std::unordered_map<const metadb_handle*, WavSource> wav_sources_;
    service_ptr_t<library_manager> service_;
};

}  // namespace orvex::core
