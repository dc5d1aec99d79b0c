#pragma once
// The profile folder and everything the host keeps in it for a person: each component's
// configuration stream, the host's own entries (layout, window, panels, playlists), all as
// `<profile>/config/<entry>.bin`.
//
// - One host per profile: lock() takes a named kernel object derived from the folder's full
//   path, which the system frees with the process however it ends.
// - Reading: load() answers an entry's bytes; an entry that cannot be used whole (the reader
//   failed, or whoever decodes it says so through damaged()) is copied aside as
//   `<entry>.bin.damaged-<yyyymmdd-hhmmss>` before anything can write over it, and a notice
//   naming both files waits for take_notices().
// - Saving: each entry that changes is a source. save() asks every source for its bytes and
//   writes only what differs from what the entry last held, each through a temporary file,
//   flush and rename. A write that fails keeps its entry due, so the next save tries again.
//   Saving runs on the thread that owns the windows and the components.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orvex/app/config_store.h"

namespace orvex::app {

class Profile {
public:
    explicit Profile(std::string folder);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    const std::string& folder() const { return folder_; }

    // False when another host holds this profile.
    bool lock();

    // The entry's stored bytes, or nothing when there is none (or it cannot be read, which
    // is noticed).
    std::optional<std::vector<uint8_t>> load(const std::string& entry);
    // The entry's stored bytes could not be used whole: keep them aside and notice it.
    void damaged(const std::string& entry, const std::string& reason);
    // Problems found while reading, one text each, once.
    std::vector<std::string> take_notices();

    // The entry's bytes as they are now. When `known` (the entry holds what the source last
    // made), a source that knows nothing changed since may answer nothing instead, which
    // saves making the bytes.
    using Source = std::function<std::optional<std::vector<uint8_t>>(bool known)>;
    void add_source(const std::string& entry, Source source);
    void remove_source(const std::string& entry);

    struct Failure {
        std::string entry;
        std::string error;
    };
    // Writes every source whose bytes differ from the entry's; answers what could not be
    // written (an empty list: all is kept).
    std::vector<Failure> save();

    std::string path_of(const std::string& entry) const { return store_.path_of(entry); }

private:
    // What an entry holds, by a hash of its bytes: a playlist entry can be large.
    struct Digest {
        uint64_t hash = 0;
        size_t size = 0;
        friend bool operator==(const Digest&, const Digest&) = default;
    };
    static Digest digest(const std::vector<uint8_t>& bytes);
    struct Kept {
        Source source;
        std::optional<Digest> written;  // what the entry holds, when known
    };

    std::string folder_;
    ConfigStore store_;
    HANDLE lock_ = nullptr;
    std::map<std::string, Kept> sources_;
    // Bytes read at load, for sources added later: an unchanged entry is not written again.
    std::map<std::string, Digest> loaded_;
    std::vector<std::string> notices_;
};

// One text for a person of what could not be saved.
std::string describe(const std::vector<Profile::Failure>& failures);

}  // namespace orvex::app
