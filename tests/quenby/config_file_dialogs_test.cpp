// Import and export through the host's file system, file dialogs and message boxes, with the
// utility library's test seam answering the dialogs (Wine).
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvex/core/host.h"
#include "orvex/shared/shared.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/config_file_dialogs.h"
#include "quenby/settings/presets.h"

namespace quenby {
namespace {

// The seam records each dialog call as tab-separated text; the open and save records differ only
// in the last field, 0 for import and 1 for export.
const std::string open_dialog = "uGetOpenFileName\tAll files|*.*|Configuration files (*.cfg)|*.cfg\t1\tcfg\t(null)\t(null)\t0";
const std::string save_dialog = "uGetOpenFileName\tAll files|*.*|Configuration files (*.cfg)|*.cfg\t1\tcfg\t(null)\t(null)\t1";
// Recorded before a dialog or message box is shown; when the guard declines, the poke is recorded
// instead of the dialog.
const std::string guard = "ModalDialog_CanCreateNew";
const std::string poke = "ModalDialog_PokeExisting";
// The format error as recorded: message, caption, then style flags.
const std::string format_error = "uMessageBox\tUnsupported format or corrupted file\tQuenby\t16";

std::vector<uint8_t> bytes_of(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

// Prepends the file tag to a settings blob, giving the layout that import reads and export writes.
std::vector<uint8_t> tagged(std::span<const uint8_t> blob) {
    std::vector<uint8_t> out;
    for (uint8_t b : config_file_tag) out.push_back(b);
    for (uint8_t b : blob) out.push_back(b);
    return out;
}

class ConfigFileDialogs : public ::testing::Test, public SettingsOwner {
protected:
    // Records start empty, the folder starts empty, and settings start as preset 2 so unchanged()
    // detects any write.
    ConfigFileDialogs() {
        shared_seam_enable(true);
        shared_seam_reset();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        load_preset(settings, 2);
    }
    // The seam is reset before it is disabled so no pending answers or records outlive the
    // fixture.
    ~ConfigFileDialogs() override {
        shared_seam_reset();
        shared_seam_enable(false);
        std::filesystem::remove_all(dir_);
    }
    // Every file, stream and filter the import or export made is gone again; the host's own
    // services stay until the fixture ends.
    void TearDown() override { EXPECT_EQ(orvex::core::Host::live_objects(), host_objects); }

    // Counts how often an import hands new settings back to the owner.
    void reapply_settings() override { ++reapplied; }

    std::string file(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::vector<uint8_t> contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> records() {
        std::vector<std::string> out;
        for (size_t i = 0; i < shared_seam_record_count(); ++i) out.emplace_back(shared_seam_record(i));
        return out;
    }
    std::string dir_path(const char* name) const { return dir_ + "/" + name; }
    // Compares the serialized settings with preset 2's blob, the state the constructor loaded.
    bool unchanged() { return settings_blob(settings) == bytes_of(preset_blob(2)); }

    orvex::core::Host host;
    // Initialised after host, by declaration order, so the baseline already counts the host's own
    // services.
    const long host_objects = orvex::core::Host::live_objects();
    SpectrumSettings settings{};
    int reapplied = 0;
    HWND parent = nullptr;

private:
    // One folder per process: the cases run as separate programs side by side.
    std::string dir_ = "quenby_config_files_" + std::to_string(GetCurrentProcessId());
};

// Only the first ten tag bytes: too short to match, so the format error is shown and nothing is
// applied.
TEST_F(ConfigFileDialogs, TenByteFileShowsTheFormatError) {
    const std::string path = file("short.cfg", std::vector<uint8_t>(config_file_tag.begin(), config_file_tag.begin() + 10));
    import_settings(parent, path.c_str(), settings, this);
    EXPECT_EQ(records(), (std::vector<std::string>{guard, format_error}));
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(reapplied, 0);
}

TEST_F(ConfigFileDialogs, ForeignTagShowsTheFormatError) {
    std::vector<uint8_t> bytes = tagged(preset_blob(1));
    bytes[0] = 0xFF;
    import_settings(parent, file("foreign.cfg", bytes).c_str(), settings, this);
    EXPECT_EQ(records(), (std::vector<std::string>{guard, format_error}));
    EXPECT_TRUE(unchanged());
}

TEST_F(ConfigFileDialogs, TagAloneChangesNothing) {
    import_settings(parent, file("tag.cfg", tagged({})).c_str(), settings, this);
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(reapplied, 0);
}

// A null path makes import ask the open dialog, which the seam answers with the prepared file.
TEST_F(ConfigFileDialogs, ImportChosenInTheOpenDialog) {
    shared_seam_answer_file_dialog(file("preset1.cfg", tagged(preset_blob(1))).c_str());
    import_settings(parent, nullptr, settings, this);
    EXPECT_EQ(records(), (std::vector<std::string>{guard, open_dialog}));
    EXPECT_EQ(settings_blob(settings), bytes_of(preset_blob(1)));
    EXPECT_EQ(reapplied, 1);
}

// Export writes the tag followed by preset 2's blob, 72 bytes in all.
TEST_F(ConfigFileDialogs, ExportOfPreset2Writes72Bytes) {
    const std::string path = dir_path("export.cfg");
    shared_seam_answer_file_dialog(path.c_str());
    export_settings(parent, settings);
    EXPECT_EQ(records(), (std::vector<std::string>{guard, save_dialog}));
    EXPECT_EQ(contents(path), tagged(preset_blob(2)));
}

// Neither direction reports anything for a path no file system handles; only export's save dialog
// is recorded.
TEST_F(ConfigFileDialogs, PathNoFileSystemHandlesEndsQuietly) {
    import_settings(parent, "xyz://nowhere/a.cfg", settings, this);
    shared_seam_answer_file_dialog("xyz://nowhere/b.cfg");
    export_settings(parent, settings);
    EXPECT_EQ(records(), (std::vector<std::string>{guard, save_dialog}));
    EXPECT_TRUE(unchanged());
}

TEST_F(ConfigFileDialogs, HostErrorsShowTheHostText) {
    import_settings(parent, (dir_path("missing.cfg")).c_str(), settings, this);
    const auto r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], guard);
    // The host's message must begin the box text, and the record ends with the caption and style.
    EXPECT_EQ(r[1].rfind("uMessageBox\tFile not found: ", 0), 0u) << r[1];
    EXPECT_NE(r[1].find("missing.cfg"), std::string::npos);
    EXPECT_EQ(r[1].substr(r[1].size() - 10), "\tQuenby\t16");
    EXPECT_TRUE(unchanged());
}

// With the guard declined, each of the three calls records guard then poke and shows nothing else.
TEST_F(ConfigFileDialogs, DecliningGuardOnlyPokesTheOpenDialog) {
    shared_seam_set_modal_guard(false);
    shared_seam_answer_file_dialog(file("preset1.cfg", tagged(preset_blob(1))).c_str());
    import_settings(parent, nullptr, settings, this);
    export_settings(parent, settings);
    // An error found while another modal dialog is open is not shown either.
    import_settings(parent, file("bad.cfg", {1, 2, 3}).c_str(), settings, this);
    EXPECT_EQ(records(), (std::vector<std::string>{guard, poke, guard, poke, guard, poke}));
    EXPECT_TRUE(unchanged());
}

TEST_F(ConfigFileDialogs, CancelledDialogsDoNothing) {
    // A null answer cancels the dialog.
    shared_seam_answer_file_dialog(nullptr);
    import_settings(parent, nullptr, settings, this);
    shared_seam_answer_file_dialog(nullptr);
    export_settings(parent, settings);
    EXPECT_EQ(records(), (std::vector<std::string>{guard, open_dialog, guard, save_dialog}));
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(reapplied, 0);
}

// A drop handle as the shell makes one: DROPFILES followed by wide paths and an empty one.
HDROP make_drop(const std::vector<std::string>& paths) {
    // Each absolute path ends with its own NUL and one more NUL ends the list, as a DROPFILES path
    // list is laid out.
    std::wstring list;
    for (const std::string& p : paths) {
        list += std::filesystem::absolute(p).wstring();
        list += L'\0';
    }
    list += L'\0';
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND memory is movable and zeroed; the caller frees it with GlobalFree.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the header to the path list, which starts right after it; fWide
    // marks the paths as wide characters.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(ConfigFileDialogs, DropImportsOnlyTheFirstFile) {
    // The second file is malformed, yet no error is recorded and the third file's preset 2 is not
    // applied: only first.cfg is read.
    HDROP drop = make_drop({file("first.cfg", tagged(preset_blob(1))), file("second.cfg", {1, 2, 3}),
                            file("third.cfg", tagged(preset_blob(2)))});
    import_dropped(parent, drop, settings, this);
    GlobalFree(drop);
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(settings_blob(settings), bytes_of(preset_blob(1)));
    EXPECT_EQ(reapplied, 1);
}

TEST_F(ConfigFileDialogs, EmptyDropDoesNothing) {
    // An empty list holds just the closing NUL, so there is no first file to import.
    HDROP drop = make_drop({});
    import_dropped(parent, drop, settings, this);
    GlobalFree(drop);
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(unchanged());
}

}  // namespace
}  // namespace quenby
