/*
 * Keeps the library as a list of TrackStore objects; each holds the tracks loaded from one WAV
 * folder, one WAV file or one TSV catalogue. Every addition goes through add_store. It looks up
 * paths already known, refreshes the older tracks from the new rows and hides those rows. It then
 * keeps the stores ordered by the addresses of their track arrays and rebuilds ends_, the running
 * counts that LibraryItems indexes by. WAV tracks also get an entry in wav_sources_ so open_audio
 * can decode them. A catalogue may be read from a kept binary form named after its path, and a
 * fresh parse writes that form again.
 */
#include "orvex/core/library.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "host/exceptions.h"
#include "orvex/core/catalogue_reader.h"
#include "orvex/core/file_byte_source.h"
#include "orvex/core/folder_scan.h"
#include "orvex/core/form_file.h"
#include "orvex/core/fs_path.h"
#include "orvex/core/live_object.h"
#include "orvex/core/mapped_file.h"
#include "orvex/core/track.h"
#include "orvex/core/track_image.h"

namespace orvex::core {

namespace {

namespace fs = std::filesystem;

constexpr size_t catalogue_block = 1 << 20;

// Only ASCII letters are lowered, so ".WAV" matches ".wav" while the other bytes of a UTF-8 name
// stay as they are.
bool has_extension(const fs::path& path, const char* ext) {
    std::string e = from_fs_path(path.extension());
    std::transform(e.begin(), e.end(), e.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return e == ext;
}

std::string in_quotes(const std::string& path) { return "\"" + path + "\""; }

class LibraryManagerService : public library_manager_v2 {
public:
    explicit LibraryManagerService(const Library& library) : library_(library) {}
    bool is_library_enabled() override { return true; }
    // Tracks are appended after whatever out already holds.
    void get_all_items(metadb_handle_list& out) override {
        const LibraryItems items = library_.items();
        out.reserve(out.get_count() + items.size());
        for (const LibraryItem track : items) out.add_item(track.get_ptr());
    }

private:
    const Library& library_;
    LiveObject live_;
};

// Gives the store up unless it was handed to the library.
class StoreGuard {
public:
    explicit StoreGuard(TrackStore* store) : store_(store) {}
    ~StoreGuard() {
        if (store_) store_->give_up();
    }
    StoreGuard(const StoreGuard&) = delete;
    StoreGuard& operator=(const StoreGuard&) = delete;
    TrackStore* get() const { return store_; }
    // take() passes the store on and leaves nothing for the destructor to give up.
    TrackStore* take() { return std::exchange(store_, nullptr); }

private:
    TrackStore* store_;
};

}  // namespace

Library::Library(Report report) : report_(std::move(report)) {}

Library::~Library() { clear(); }

service_ptr_t<library_manager> Library::service() {
    if (!service_) service_ = make_service<LibraryManagerService>(*this);
    return service_;
}

size_t Library::add_path(const std::string& path) {
    fs::path p = to_fs_path(path);
    std::error_code ec;
    // The error codes make failed queries answer false, so a path that cannot be examined ends in
    // the not-found exception.
    if (fs::is_directory(p, ec)) return add_folder(path);
    if (!fs::exists(p, ec)) throw exception_io_not_found("No such file or folder: " + in_quotes(path));
    if (has_extension(p, ".tsv")) return add_catalogue(path);
    if (has_extension(p, ".wav")) return add_wav(path);
    throw exception_io(in_quotes(path) + " is neither a folder, a .tsv catalogue nor a .wav file");
}

size_t Library::add_folder(const std::string& folder) {
    // refreshed_ is reset on each call; add_store sets it again only when earlier stores exist.
    refreshed_ = 0;
    std::vector<std::string> files;
    scan_folder(
        folder,
        [&files](const std::string& path) {
            if (has_extension(to_fs_path(path), ".wav")) files.push_back(path);
        },
        [this](const std::string& failed, const std::string& reason) {
            report_("Cannot scan " + in_quotes(failed) + ": " + reason);
        });
    // Directory order differs between systems; reports and loading follow the names.
    std::sort(files.begin(), files.end());
    // If anything throws before add_wav_store takes the store, the guard gives it up.
    StoreGuard store(new TrackStore);
    std::vector<WavSource> sources;
    for (const auto& file : files) load_wav(file, *store.get(), sources);
    return add_wav_store(store.take(), std::move(sources));
}

size_t Library::add_wav(const std::string& file) {
    refreshed_ = 0;
    StoreGuard store(new TrackStore);
    std::vector<WavSource> sources;
    load_wav(file, *store.get(), sources);
    return add_wav_store(store.take(), std::move(sources));
}

size_t Library::add_wav_store(TrackStore* store, std::vector<WavSource> sources) {
    store->finish();
    // Each index i pairs the store's row i with sources[i], because load_wav stores each source at
    // the row index that add() returned.
    for (size_t i = 0; i < sources.size(); ++i) wav_sources_.emplace(store->track(i), std::move(sources[i]));
    return add_store(store);
}

bool Library::load_wav(const std::string& path, TrackStore& store, std::vector<WavSource>& sources) {
    try {
        FileByteSource source(path);
        WavInfo info = read_wav_info(source);
        const size_t at = store.add(path, info.length_seconds(), source.size(), info.tags);
        // Clearing the tags keeps them out of the WavInfo stored for decoding.
        info.tags.clear();
        // Two names of one file (told apart only by case) are one track, read last from the second.
        if (at == sources.size())
            sources.push_back(WavSource{path, std::move(info)});
        else
            sources[at] = WavSource{path, std::move(info)};
        return true;
    } catch (const std::exception& e) {
        // A failure on one file skips only that file; the rest of the folder still loads.
        report_("Skipped " + in_quotes(path) + ": " + e.what());
        return false;
    }
}

bool Library::image_of(const std::string& file, std::string& image, SourceStamp& stamp) const {
    // An empty image folder turns kept forms off, so every catalogue is parsed.
    if (image_folder_.empty()) return false;
    std::error_code ec;
    // The path is made absolute and lexically normalised, so different spellings of one file share
    // one form name.
    const fs::path source = fs::absolute(to_fs_path(file), ec).lexically_normal();
    if (ec) return false;
    stamp.path = from_fs_path(source);
    stamp.size = fs::file_size(source, ec);
    if (ec) return false;
    const auto modified = fs::last_write_time(source, ec);
    if (ec) return false;
    // The size and modification time go into the stamp that TrackImage::read and TrackImage::write
    // are given.
    stamp.modified = int64_t(modified.time_since_epoch().count());
    // FNV-1a of the path names the form, the same in every build.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : stamp.path) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    char name[40];
    // For example, a hash of 0x1a2b gives "catalogue-0000000000001a2b.bin", 30 characters plus the
    // terminator in 40 bytes.
    std::snprintf(name, sizeof name, "catalogue-%016llx.bin", static_cast<unsigned long long>(hash));
    image = from_fs_path(to_fs_path(image_folder_) / name);
    return true;
}

size_t Library::add_catalogue(const std::string& file) {
    refreshed_ = 0;
    std::string image;
    SourceStamp stamp;
    const bool kept = image_of(file, image, stamp);
    if (kept) {
        // The store reads the form where it is mapped; a form that is refused is unmapped
        // here, before the source is parsed and the form written again.
        auto mapping = std::make_shared<const MappedFile>(image);
        const MappedFile& mapped = *mapping;
        std::string_view unused;
        // What the checksum has read leaves memory again until a run reads it.
        const auto checked = [&mapped](std::string_view part) { mapped.release(part); };
        // The shared mapping is moved into the store; the local reference stays valid because it
        // points at the shared object, not at the moved pointer.
        if (TrackStore* store = TrackImage::read(mapped.bytes(), stamp, std::move(mapping), &unused, checked)) {
            mapped.release(unused);  // the store lives, and with it the mapping
            return add_store(store);
        }
    }
    // The file is opened through a long path so that deeply nested catalogues open on Windows.
    std::ifstream in(to_long_fs_path(file), std::ios::binary);
    if (!in) {
        report_("Skipped " + in_quotes(file) + ": cannot open the file");
        return 0;
    }
    in.seekg(0, std::ios::end);
    // If tellg fails it answers -1; the total > 0 test below then skips the reserve estimate.
    const auto total = in.tellg();
    in.seekg(0);
    StoreGuard store(new TrackStore);
    CatalogueReader reader(
        in_quotes(file),
        [&](const CatalogueReader::Row& row) { store.get()->add(row.path, row.length, row.filesize, *row.meta); },
        report_);
    try {
        std::unique_ptr<char[]> block(new char[catalogue_block]);
        bool sized = false;
        while (in) {
            in.read(block.get(), std::streamsize(catalogue_block));
            size_t got = size_t(in.gcount());
            if (in.bad()) throw exception_io("read error");
            // A short last read still returns its bytes and is fed; the stream's failed state then
            // ends the loop, and got == 0 covers a file whose size is an exact multiple of the
            // block.
            if (got == 0) break;
            reader.feed(block.get(), got);
            if (!sized && reader.rows_read() > 0) {
                // Estimate the rows from the first block so the list grows once.
                const double read_so_far = double(std::min<uint64_t>(uint64_t(total), catalogue_block));
                // A 10 MiB file whose first 1 MiB block gave 5000 rows reserves 5000 × 10 × 1.05 +
                // 16 = 52516 rows.
                if (total > 0)
                    store.get()->reserve(size_t(double(reader.rows_read()) * double(total) / read_so_far * 1.05) + 16);
                sized = true;
            }
        }
        reader.finish();
        store.get()->finish();
    } catch (const std::exception& e) {
        // After any failure the guard gives up the partly built store, and nothing is added.
        report_("Skipped " + in_quotes(file) + ": " + e.what());
        return 0;
    }
    // The form only saves time at the next start: failing to keep it costs nothing else.
    if (kept) {
        try {
            // If write or commit throws, FormFile's destructor removes the partial file and the
            // old form stays in place.
            FormFile form(image);
            TrackImage::write(*store.get(), stamp, form);
            form.commit();
        } catch (const std::exception& e) {
            report_("Cannot keep the read form of " + in_quotes(file) + ": " + e.what());
        }
    }
    return add_store(store.take());
}

size_t Library::add_store(TrackStore* store) {
    const size_t read = store->size();
    // An empty store adds nothing and is given up at once.
    if (read == 0) {
        store->give_up();
        return 0;
    }
    ListedStore listed{store, {}};
    if (!stores_.empty()) {
        // The path index is built only when needed: here, when a second store arrives, or in
        // find().
        index_paths();
        for (size_t i = 0; i < read; ++i) {
            Track* track = store->track(i);
            // insert answers the track that already holds this path, or null when the path is new.
            Track* known = paths_.insert(track);
            // A form made by hand may name a path twice; its tracks stay as they are.
            if (!known || (known >= store->track(0) && known < store->track(0) + read)) continue;
            // The older track takes the new data and keeps its identity, and the new row is hidden
            // from listing.
            known->refresh(*track);
            listed.hidden.push_back(uint32_t(i));
            auto source = wav_sources_.find(track);
            if (source != wav_sources_.end()) {
                // The decoding source moves to the surviving track, so open_audio finds it under
                // the handle callers already hold.
                wav_sources_.insert_or_assign(known, std::move(source->second));
                wav_sources_.erase(source);
            }
        }
        // refreshed_ counts only the rows this call replaced.
        refreshed_ = listed.hidden.size();
    }
    // A store's tracks lie in one array, already in identity order; the stores follow the
    // addresses of their arrays.
    const auto at = std::upper_bound(stores_.begin(), stores_.end(), store,
                                     [](const TrackStore* a, const ListedStore& b) {
                                         return std::less<const Track*>()(a->track(0), b.store->track(0));
                                     });
    stores_.insert(at, std::move(listed));
    // A store of nothing but hidden rows that no track shows any more has no use.
    stores_.erase(std::remove_if(stores_.begin(), stores_.end(),
                                 [](const ListedStore& s) {
                                     // The predicate gives up each store it removes, before
                                     // stores_ drops its entry.
                                     if (s.listed() > 0 || s.store->shown()) return false;
                                     s.store->give_up();
                                     return true;
                                 }),
                  stores_.end());
    ends_.clear();
    size_t end = 0;
    // ends_[j] counts the listed tracks in stores 0 through j: listed counts 3, 0 and 5 give ends
    // 3, 3, 8.
    for (const ListedStore& s : stores_) ends_.push_back(end += s.listed());
    return read;
}

void Library::index_paths() {
    // A non-empty index is taken as current, because add_store inserts each new store's paths into
    // it.
    if (!paths_.empty()) return;
    for (const LibraryItem item : items()) paths_.insert(const_cast<Track*>(Track::of(item.get_ptr())));
}

metadb_handle* Library::find(std::string_view path) {
    if (stores_.empty()) return nullptr;
    index_paths();
    return paths_.find(path);
}

LibraryItem LibraryItems::operator[](size_t index) const {
    // upper_bound picks the first store whose end exceeds index: with ends 3, 3, 8, index 3 goes
    // to store 2 with first = 3, passing over the empty store 1.
    const size_t store = size_t(std::upper_bound(ends_->begin(), ends_->end(), index) - ends_->begin());
    const size_t first = store == 0 ? 0 : (*ends_)[store - 1];
    const ListedStore& s = (*stores_)[store];
    // The k-th listed track is the least i with k + 1 listed tracks up to it.
    const size_t k = index - first;
    // The row lies between k and k plus the hidden count. For example, with hidden rows {1, 2} and
    // k = 1, mid = 2 has 3 - 2 = 1 listed row, too few, so lo becomes 3, the second listed row
    // after row 0.
    size_t lo = k, hi = k + s.hidden.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const size_t hidden = size_t(std::upper_bound(s.hidden.begin(), s.hidden.end(), mid) - s.hidden.begin());
        if (mid + 1 - hidden >= k + 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return LibraryItem(s.store->track(lo));
}

void Library::clear() {
    wav_sources_.clear();
    paths_.clear();
    // The indexes above are cleared before the stores are given up, because their keys point at
    // the stores' tracks.
    for (const ListedStore& s : stores_) s.store->give_up();
    stores_.clear();
    ends_.clear();
}

std::shared_ptr<WavStream> Library::open_audio(const metadb_handle* track) const {
    auto it = wav_sources_.find(track);
    // Only tracks loaded from WAV files have a source; any other track answers null.
    if (it == wav_sources_.end()) return nullptr;
    const std::string problem = "Cannot decode " + in_quotes(it->second.path) + ": ";
    try {
        return std::make_shared<WavStream>(std::make_unique<FileByteSource>(it->second.path), it->second.info,
                                           [report = report_, problem](const std::string& why) { report(problem + why); });
    } catch (const std::exception& e) {
        report_(problem + e.what());
        return nullptr;
    }
}

}  // namespace orvex::core
