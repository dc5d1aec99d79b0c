#include "orvex/core/library.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "host/exceptions.h"
#include "orvex/core/catalogue_reader.h"
#include "orvex/core/file_byte_source.h"
#include "orvex/core/fs_path.h"
#include "orvex/core/live_object.h"
#include "orvex/core/mapped_file.h"
#include "orvex/core/track.h"

namespace orvex::core {

namespace {

namespace fs = std::filesystem;

constexpr size_t catalogue_block = 1 << 20;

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
    if (fs::is_directory(p, ec)) return add_folder(path);
    if (!fs::exists(p, ec)) throw exception_io_not_found("No such file or folder: " + in_quotes(path));
    if (has_extension(p, ".tsv")) return add_catalogue(path);
    if (has_extension(p, ".wav")) return add_wav(path);
    throw exception_io(in_quotes(path) + " is neither a folder, a .tsv catalogue nor a .wav file");
}

size_t Library::add_folder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(to_fs_path(folder), options, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) && has_extension(it->path(), ".wav"))
            files.push_back(from_fs_path(it->path()));
    }
    if (ec) report_("Stopped scanning " + in_quotes(folder) + ": " + ec.message());
    // Directory order differs between systems; reports and loading follow the names.
    std::sort(files.begin(), files.end());
    StoreGuard store(new TrackStore);
    std::vector<WavSource> sources;
    for (const auto& file : files) load_wav(file, *store.get(), sources);
    return add_wav_store(store.take(), std::move(sources));
}

size_t Library::add_wav(const std::string& file) {
    StoreGuard store(new TrackStore);
    std::vector<WavSource> sources;
    load_wav(file, *store.get(), sources);
    return add_wav_store(store.take(), std::move(sources));
}

size_t Library::add_wav_store(TrackStore* store, std::vector<WavSource> sources) {
    store->finish();
    for (size_t i = 0; i < sources.size(); ++i) wav_sources_.emplace(store->track(i), std::move(sources[i]));
    return add_store(store);
}

bool Library::load_wav(const std::string& path, TrackStore& store, std::vector<WavSource>& sources) {
    try {
        FileByteSource source(path);
        WavInfo info = read_wav_info(source);
        store.add(path, info.length_seconds(), source.size(), info.tags);
        info.tags.clear();
        sources.push_back(WavSource{path, std::move(info)});
        return true;
    } catch (const std::exception& e) {
        report_("Skipped " + in_quotes(path) + ": " + e.what());
        return false;
    }
}

bool Library::image_of(const std::string& file, std::string& image, SourceStamp& stamp) const {
    if (image_folder_.empty()) return false;
    std::error_code ec;
    const fs::path source = fs::absolute(to_fs_path(file), ec).lexically_normal();
    if (ec) return false;
    stamp.path = from_fs_path(source);
    stamp.size = fs::file_size(source, ec);
    if (ec) return false;
    const auto modified = fs::last_write_time(source, ec);
    if (ec) return false;
    stamp.modified = int64_t(modified.time_since_epoch().count());
    // FNV-1a of the path names the form, the same in every build.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : stamp.path) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    char name[40];
    std::snprintf(name, sizeof name, "catalogue-%016llx.bin", static_cast<unsigned long long>(hash));
    image = from_fs_path(to_fs_path(image_folder_) / name);
    return true;
}

namespace {

// Written beside the form and renamed over it, so a form is whole or absent.
void write_file(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    const fs::path target = to_fs_path(path);
    fs::create_directories(target.parent_path(), ec);
    fs::path part = target;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            out.close();
            fs::remove(part, ec);
            return;
        }
    }
    fs::rename(part, target, ec);
    if (ec) fs::remove(part, ec);
}

}  // namespace

size_t Library::add_catalogue(const std::string& file) {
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
        if (TrackStore* store = TrackImage::read(mapped.bytes(), stamp, std::move(mapping), &unused, checked)) {
            mapped.release(unused);  // the store lives, and with it the mapping
            return add_store(store);
        }
    }
    std::ifstream in(to_fs_path(file), std::ios::binary);
    if (!in) {
        report_("Skipped " + in_quotes(file) + ": cannot open the file");
        return 0;
    }
    in.seekg(0, std::ios::end);
    const auto total = in.tellg();
    in.seekg(0);
    StoreGuard store(new TrackStore(total > 0 ? size_t(total) : 0));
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
            if (got == 0) break;
            reader.feed(block.get(), got);
            if (!sized && reader.rows_read() > 0) {
                // Estimate the rows from the first block so the list grows once.
                const double read_so_far = double(std::min<uint64_t>(uint64_t(total), catalogue_block));
                if (total > 0)
                    store.get()->reserve(size_t(double(reader.rows_read()) * double(total) / read_so_far * 1.05) + 16);
                sized = true;
            }
        }
        reader.finish();
        store.get()->finish();
    } catch (const std::exception& e) {
        report_("Skipped " + in_quotes(file) + ": " + e.what());
        return 0;
    }
    if (kept) write_file(image, TrackImage::write(*store.get(), stamp));
    return add_store(store.take());
}

size_t Library::add_store(TrackStore* store) {
    const size_t added = store->size();
    if (added == 0) {
        store->give_up();
        return 0;
    }
    // A store's tracks lie in one array, already in identity order; the stores follow the
    // addresses of their arrays.
    const auto at = std::upper_bound(
        stores_.begin(), stores_.end(), store,
        [](const TrackStore* a, const TrackStore* b) { return std::less<const Track*>()(a->track(0), b->track(0)); });
    stores_.insert(at, store);
    ends_.clear();
    size_t end = 0;
    for (const TrackStore* s : stores_) ends_.push_back(end += s->size());
    return added;
}

LibraryItem LibraryItems::operator[](size_t index) const {
    const size_t store = size_t(std::upper_bound(ends_->begin(), ends_->end(), index) - ends_->begin());
    const size_t first = store == 0 ? 0 : (*ends_)[store - 1];
    return LibraryItem((*stores_)[store]->track(index - first));
}

void Library::clear() {
    wav_sources_.clear();
    for (TrackStore* store : stores_) store->give_up();
    stores_.clear();
    ends_.clear();
}

std::shared_ptr<WavStream> Library::open_audio(const metadb_handle* track) const {
    auto it = wav_sources_.find(track);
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
