/*
 * Keeps a profile folder for one host. lock() claims the folder through a named mutex whose name
 * is a hash of the folder's canonical path. load() reads entries through the ConfigStore and
 * remembers a digest of what it read, and damaged() copies a bad entry aside and queues a notice.
 * A source added with add_source() inherits the loaded digest, so save() skips an entry whose
 * freshly made bytes match the stored file in both hash and size. A failed write clears the
 * entry's digest, so the next save writes it again.
 */
#include "orvex/app/profile.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

// The folder's full path in one spelling, so that two hosts naming it differently meet.
std::wstring canonical_folder(const std::string& folder) {
    std::wstring wide = widen(folder);
    // The first call, with no buffer, answers the length needed including the terminating null;
    // the second answers the length written without it, so the resize drops that null. If the
    // first call fails, the path stays as given.
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n != 0) {
        std::wstring full(n, L'\0');
        n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
        full.resize(n);
        wide = std::move(full);
    }
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    while (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
    // Lowercased, so two spellings that differ only in case hash alike.
    if (!wide.empty()) CharLowerBuffW(wide.data(), DWORD(wide.size()));
    return wide;
}

std::wstring lock_name(const std::string& folder) {
    // Each UTF-16 unit of the canonical path is folded into a 64-bit hash by xor, then multiply;
    // equal paths always give equal names.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (wchar_t c : canonical_folder(folder)) {
        hash ^= uint16_t(c);
        hash *= 0x100000001B3ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\orvex-profile-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

std::string stamp_now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

}  // namespace

Profile::Profile(std::string folder) : folder_(std::move(folder)), store_(folder_) {}

Profile::~Profile() {
    if (lock_) CloseHandle(lock_);
}

bool Profile::lock() {
    // Once a handle is held, a repeated lock() on the same Profile answers true without asking the
    // system again.
    if (lock_) return true;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, lock_name(folder_).c_str());
    if (!mutex) return false;
    // CreateMutexW also succeeds when the name already exists and reports that through
    // ERROR_ALREADY_EXISTS; the extra handle is closed, so only the first host keeps the object
    // alive.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    lock_ = mutex;
    return true;
}

std::optional<std::vector<uint8_t>> Profile::load(const std::string& entry) {
    try {
        std::optional<std::vector<uint8_t>> bytes = store_.load(entry);
        // A digest is recorded only for a successful read; an absent entry leaves loaded_ as it
        // was.
        if (bytes) loaded_[entry] = digest(*bytes);
        return bytes;
    } catch (const std::exception& e) {
        // What cannot be read cannot be copied either; it stays where it is, and the first
        // save that succeeds replaces it.
        notices_.push_back(std::string(e.what()) + ".");
        return std::nullopt;
    }
}

void Profile::damaged(const std::string& entry, const std::string& reason) {
    // The digest is dropped both from loaded_ and from a registered source, so the next save
    // writes the entry even when the source makes identical bytes, replacing the damaged file.
    loaded_.erase(entry);
    if (auto kept = sources_.find(entry); kept != sources_.end()) kept->second.written.reset();
    const std::string path = store_.path_of(entry);
    // Another damage within the same second gets a name of its own.
    const std::string stamp = path + ".damaged-" + stamp_now();
    std::string aside = stamp;
    bool kept = false;
    DWORD error = 0;
    // CopyFileW with fail-if-exists never overwrites an earlier copy; on a name clash the names
    // <stamp>-2, <stamp>-3 and so on up to -99 are tried, and any other error stops the loop.
    for (int n = 2; n < 100; ++n) {
        kept = CopyFileW(widen(path).c_str(), widen(aside).c_str(), TRUE);
        // Read straight after the call, before another API can change it.
        error = GetLastError();
        if (kept || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) break;
        aside = stamp + "-" + std::to_string(n);
    }
    std::string text = "The stored file " + path + " could not be read whole (" + reason + ")";
    if (kept)
        text += "; it is kept as " + aside + ", and Orvex goes on with what it could read.";
    else
        text += ", and it could not be kept aside (" + system_error_text(error) +
                "); Orvex goes on with what it could read.";
    notices_.push_back(std::move(text));
}

// Hash plus length: two contents must agree in both before they count as the same.
Profile::Digest Profile::digest(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001B3ull;
    }
    return {hash, bytes.size()};
}

// exchange hands over the list and leaves an empty one, so each notice is taken once.
std::vector<std::string> Profile::take_notices() { return std::exchange(notices_, {}); }

void Profile::add_source(const std::string& entry, Source source) {
    Kept kept{std::move(source), std::nullopt};
    // A digest from load() moves into the source, so the first save skips an entry that still
    // holds those bytes.
    if (auto loaded = loaded_.find(entry); loaded != loaded_.end()) {
        kept.written = loaded->second;
        loaded_.erase(loaded);
    }
    // Adding again under the same entry replaces the earlier source and its digest.
    sources_[entry] = std::move(kept);
}

void Profile::remove_source(const std::string& entry) { sources_.erase(entry); }

std::vector<Profile::Failure> Profile::save() {
    std::vector<Failure> failures;
    for (auto& [entry, kept] : sources_) {
        std::optional<std::vector<uint8_t>> bytes;
        try {
            // known is true only while the entry's content is known. A source that throws is
            // reported, and the remaining sources still run.
            bytes = kept.source(kept.written.has_value());
        } catch (const std::exception& e) {
            failures.push_back({entry, e.what()});
            continue;
        }
        // No answer means the source saw no change; an equal digest means the file already holds
        // these bytes.
        if (!bytes) continue;
        const Digest now = digest(*bytes);
        if (kept.written && *kept.written == now) continue;
        try {
            store_.save(entry, *bytes);
            kept.written = now;
        } catch (const std::exception& e) {
            // After a failed write the file's content is unknown, so the source is next asked with
            // known false and must make its bytes.
            kept.written.reset();
            failures.push_back({entry, e.what()});
        }
    }
    return failures;
}

// One line per failure, entry then error, joined by newlines with no trailing newline; an empty
// list answers an empty text.
std::string describe(const std::vector<Profile::Failure>& failures) {
    std::string text;
    for (const Profile::Failure& f : failures) {
        if (!text.empty()) text += "\n";
        text += f.entry + ": " + f.error;
    }
    return text;
}

}  // namespace orvex::app
