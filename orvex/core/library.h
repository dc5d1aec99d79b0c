#pragma once
// The host's media library: tracks from folders of WAV files (scanned recursively) and from
// tab-separated catalogues (orvex/core/catalogue_reader.h), listed in ascending identity
// order (the address of the track object). A file that cannot be read is skipped and
// reported by name; the rest loads. WAV tracks open as streams for playback. Each source
// added is one store of tracks (orvex/core/track.h), listed without counting references.
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/library.h"
#include "orvex/core/path_index.h"
#include "orvex/core/pcm.h"
#include "orvex/core/track.h"
#include "orvex/core/track_image.h"
#include "orvex/core/wav_reader.h"
#include "orvex/core/wav_stream.h"

namespace orvex::core {

// An entry of the library's listing: a track the library owns, listed without a reference.
class LibraryItem {
public:
    explicit LibraryItem(metadb_handle* track) : track_(track) {}
    metadb_handle* get_ptr() const { return track_; }
    metadb_handle* operator->() const { return track_; }

private:
    metadb_handle* track_;
};

// A store of the library with the tracks it does not list: rows of a later read of a file
// already in the library, which the library's own track for that file shows instead.
struct ListedStore {
    TrackStore* store;
    std::vector<uint32_t> hidden;  // ascending
    size_t listed() const { return store->size() - hidden.size(); }
};

// The library's listing: every listed track of its stores in ascending identity order. It
// reads the stores' arrays (which never overlap) in address order instead of keeping a list
// of its own, and is valid until the library changes.
class LibraryItems {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LibraryItem;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = LibraryItem;

        iterator() = default;
        LibraryItem operator*() const { return LibraryItem((*stores_)[store_].store->track(index_)); }
        iterator& operator++() {
            ++index_;
            settle();
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.store_ == b.store_ && a.index_ == b.index_;
        }
        friend bool operator!=(const iterator& a, const iterator& b) { return !(a == b); }

    private:
        friend class LibraryItems;
        iterator(const std::vector<ListedStore>* stores, size_t store) : stores_(stores), store_(store) { settle(); }
        // Moves past hidden tracks and the ends of stores, onto a listed track or the end.
        void settle() {
            while (store_ < stores_->size()) {
                const ListedStore& s = (*stores_)[store_];
                while (hide_ < s.hidden.size() && s.hidden[hide_] < index_) ++hide_;
                if (hide_ < s.hidden.size() && s.hidden[hide_] == index_) {
                    ++index_;
                    continue;
                }
                if (index_ < s.store->size()) return;
                ++store_;
                index_ = hide_ = 0;
            }
        }
        const std::vector<ListedStore>* stores_ = nullptr;
        size_t store_ = 0, index_ = 0, hide_ = 0;
    };

    iterator begin() const { return iterator(stores_, 0); }
    iterator end() const { return iterator(stores_, stores_->size()); }
    size_t size() const { return ends_->empty() ? 0 : ends_->back(); }
    bool empty() const { return size() == 0; }
    // The track at `index` < size().
    LibraryItem operator[](size_t index) const;
    LibraryItem front() const { return (*this)[0]; }
    LibraryItem back() const { return (*this)[size() - 1]; }

private:
    friend class Library;
    LibraryItems(const std::vector<ListedStore>& stores, const std::vector<size_t>& ends)
        : stores_(&stores), ends_(&ends) {}
    const std::vector<ListedStore>* stores_;
    const std::vector<size_t>* ends_;  // per store, the index after its last listed track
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

    // A folder, a .tsv catalogue or a single .wav file. Answers the tracks read from it. A
    // file already in the library (orvex/core/path_key.h) stays one track: the one the
    // library has, which whoever holds it keeps, shows the fields just read (refreshed()
    // counts those of the last source). Throws exception_io when the path is none of these.
    size_t add_path(const std::string& path);
    size_t add_folder(const std::string& folder);
    size_t add_catalogue(const std::string& file);
    size_t add_wav(const std::string& file);
    size_t refreshed() const { return refreshed_; }
    void clear();

    // Ascending identity order; the tracks of one source in the order they were read.
    LibraryItems items() const { return LibraryItems(stores_, ends_); }
    size_t size() const { return items().size(); }
    // The library's track for a file, or null; held by the library, not counted.
    metadb_handle* find(std::string_view path);

    // The audio of a WAV track of this library, read as it plays; null for catalogue tracks
    // and for files that can no longer be read (reported). Opening reads nothing but the
    // file's size.
    std::shared_ptr<WavStream> open_audio(const metadb_handle* track) const;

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

    // The listed tracks by path, made when first needed: a library read from one source
    // never reads its paths.
    void index_paths();

    Report report_;
    std::string image_folder_;
    // In ascending address of their tracks, each with the index after its last listed track.
    std::vector<ListedStore> stores_;
    std::vector<size_t> ends_;
    PathIndex paths_;
    size_t refreshed_ = 0;
    std::unordered_map<const metadb_handle*, WavSource> wav_sources_;
    service_ptr_t<library_manager> service_;
};

}  // namespace orvex::core
