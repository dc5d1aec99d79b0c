// orvex.exe with probe.dll: component listing, menu commands, message boxes, main-thread
// tasks, errors with their line numbers, exit codes and configuration across runs.
#include <gtest/gtest.h>

#include <cstring>

#include "orvex/app/win_text.h"
#include "tests/orvex/app/test_support.h"

#include <windows.h>

namespace orvex::app::test {
namespace {

// Each test gets a fresh TempFolder, so the profile, and with it the probe's stored counter,
// starts empty in every test.
class Runner : public ::testing::Test {
protected:
    // Each call rewrites the same script.txt, so a test that runs several scripts overwrites the
    // one before; each run is a separate orvex.exe process.
    RunResult run_script(const std::string& script) {
        write_text(work / "script.txt", script);
        return run_orvex({"--profile", profile(), "--components", probe_folder(), "--script", work / "script.txt"});
    }
    RunResult run_commands(const std::vector<std::string>& commands) {
        std::vector<std::string> args{"--profile", profile(), "--components", probe_folder()};
        for (const std::string& c : commands) args.insert(args.end(), {"-c", c});
        return run_orvex(args);
    }
    std::string profile() const { return work / "profile"; }
    // The probe component's stored configuration, which lives as a .bin file in the profile's
    // config folder.
    std::string config_path() const { return profile() + "\\config\\probe.dll.bin"; }

    TempFolder work;
};

// A library of 21 files, 7 of them in a folder deeper than MAX_PATH between the others: the
// shipped host adds every one, and adding the library again keeps one track per file.
TEST_F(Runner, LibraryScanReachesDeepFoldersAndAddingAgainKeepsOneTrackPerFile) {
    // Paths here are ASCII; as \\?\ paths they reach past MAX_PATH.
    const auto long_path = [](const std::string& path) { return L"\\\\?\\" + std::wstring(path.begin(), path.end()); };
    const std::string library = work / "library";
    std::string deep = library + "\\b";
    for (const std::string& folder : {library, library + "\\a", library + "\\c", deep}) make_folder(folder);
    for (int i = 0; i < 3; ++i) {
        deep += "\\" + std::string(90, char('p' + i));
        ASSERT_TRUE(CreateDirectoryW(long_path(deep).c_str(), nullptr));
    }
    // The three levels add 3 × 91 characters on top of the library path, which puts the folder
    // well past the 260-character limit.
    ASSERT_GT(deep.size(), 300u);
    // Seven files each in a, c and the deep folder make the 21 tracks expected below.
    for (int i = 0; i < 7; ++i) {
        const std::string name = std::to_string(i) + ".wav";
        write_wav(library + "\\a\\" + name, 0.5, {{"INAM", "a" + name}});
        write_wav(library + "\\c\\" + name, 0.5, {{"INAM", "c" + name}});
        // Made where the path is short and moved into place.
        write_wav(work / name, 0.5, {{"INAM", "deep" + name}});
        ASSERT_TRUE(MoveFileW(long_path(work / name).c_str(), long_path(deep + "\\" + name).c_str()));
    }
    // The second add finds every file already known and reports it as refreshed, not added. "title
    // HAS deep" then picks only the seven titles from the deep folder.
    RunResult r = run_commands({"library add " + library, "library add " + library, "library count",
                                "playlist new All", "playlist add All title HAS deep", "playlist print All %title%"});
    EXPECT_EQ(r.out,
              "21 tracks added\n"
              "0 tracks added, 21 refreshed\n"
              "21 tracks\n"
              "7 items added\n"
              "0: deep0.wav\n1: deep1.wav\n2: deep2.wav\n3: deep3.wav\n4: deep4.wav\n5: deep5.wav\n6: deep6.wav\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

// Under 64-bit Windows the shipped host and the 32-bit test programs have 4 GB of address space.
// The 32-bit links ask for it; 64-bit programs have it by default. Either way the host and
// the test programs may use every address the system gives them.
TEST_F(Runner, ProgramsAreLargeAddressAware) {
    const auto header_flags = [](const std::vector<uint8_t>& image) -> int {
        // A file shorter than the DOS header, or one whose offset points past the end, answers -1,
        // so the assertion below fails instead of reading out of range.
        if (image.size() < 0x40) return -1;
        uint32_t pe = 0;
        // Offset 0x3C of the DOS header holds e_lfanew, the offset of the PE signature.
        std::memcpy(&pe, image.data() + 0x3C, 4);
        // The four-byte signature and the 20-byte file header must both fit: 4 + 20 = 24.
        if (image.size() < size_t(pe) + 24) return -1;
        uint16_t flags = 0;
        // 22 is the 4-byte signature plus offset 18 of the characteristics field inside the file
        // header.
        std::memcpy(&flags, image.data() + pe + 22, 2);  // the file header's characteristics
        return flags;
    };
    // The staged host is checked from its file on disk, because it is not loaded in this process.
    const int host = header_flags(read_bytes(stage_folder() + "\\orvex.exe"));
    ASSERT_GE(host, 0);
    EXPECT_TRUE(host & IMAGE_FILE_LARGE_ADDRESS_AWARE);
    // The test program itself is read from its loaded image, whose headers start at the module
    // handle.
    const auto* self = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(self + reinterpret_cast<const IMAGE_DOS_HEADER*>(self)->e_lfanew);
    EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE);
}

TEST_F(Runner, RunsProbeCommandsAndPrintsWhatTheyShow) {
    // Comment and blank lines print nothing, and echo trims the spaces around its text.
    RunResult r = run_script(
        "# walk through the probe's menu\n"
        "components\n"
        "\n"
        "menu run Probe/Bump\n"
        "menu run Help/Probe/Box\n"
        "menu run Probe/Chain\n"
        "menu run Probe/Box\n"
        "menu run Probe/Greyed\n"
        "menu run Probe/Hidden\n"
        "menu run {5F508AB1-E387-48D6-899E-26B3B8BD0E9C}\n"
        "menu run Probe/More/Double\n"
        "menu run Probe/Box\n"
        "echo   done  \n");
    // A fresh profile's Box shows 7 and each Bump adds one, so after one Bump the Box reached
    // under Help shows 8. The GUID run is Probe/More/Double, as ListsTheMenu shows. Greyed and
    // Hidden print their state instead of running.
    EXPECT_EQ(r.out,
              "probe.dll: Probe 1.0\n"
              "message box: Probe: Counter is 8\n"
              "message box: Probe: Counter is 11\n"
              "disabled\n"
              "hidden\n"
              "message box: Probe: Counter is 44\n"
              "done\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;

    // The counter was saved at exit and comes back in the next run.
    const std::vector<uint8_t> saved = read_bytes(config_path());
    ASSERT_FALSE(saved.empty());
    // A run that only shows the box still reads 44 and leaves the stored file byte for byte as it
    // was.
    r = run_commands({"menu run Probe/Box"});
    EXPECT_EQ(r.out, "message box: Probe: Counter is 44\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_bytes(config_path()), saved);
}

TEST_F(Runner, ListsTheMenu) {
    RunResult r = run_commands({"menu list"});
    // Each level indents two more spaces. Submenus end in /, separators print as ----, and greyed
    // or hidden commands are marked after their GUID.
    EXPECT_EQ(r.out,
              "File\n"
              "Edit\n"
              "Library\n"
              "Playback\n"
              "Help\n"
              "  Probe/\n"
              "    Bump {CCA90756-3A2B-4268-95B3-54C8E921CC58}\n"
              "    ----\n"
              "    Greyed {89A5004D-1F37-4F72-B3AF-2FF96BC9F5B1} [greyed]\n"
              "    Hidden {99A8B1A0-6FC8-42D5-B4EE-059274E1C1CA} [hidden]\n"
              "    Box {6BF0B6F2-EFEF-4582-AC10-4C9E366F5822}\n"
              "    Chain {3E9F4C0B-54F0-4C55-8A4B-0D51E0E4D3A1}\n"
              "    Runaway {7D21B0A4-92E6-4B07-9F5C-1A8E3C6D2B90}\n"
              "    Lookup {C4E8A2F6-1B3D-4E57-A9C0-5F7D3B1E8A26}\n"
              "    More/\n"
              "      Double {5F508AB1-E387-48D6-899E-26B3B8BD0E9C}\n"
              "      ----\n"
              "      Reset {E0B7C3D9-46A2-4F18-B5E1-9C2A7D4F0B63}\n"
              "  Probe UI/\n"
              "    Log {B41E7C92-5D3A-4F68-9E07-2A8C6D1F5B43}\n"
              "    Dialog {2E6C9B14-7F3A-4D85-B1C0-93A7E5D2F168}\n");
    EXPECT_EQ(r.exit_code, 0);
}

// Each script fails at its last line; what follows the failure never runs.
TEST_F(Runner, ABadCommandEndsTheRunWithItsLineNumber) {
    struct Case {
        const char* script;
        const char* out;
    } cases[] = {
        {"echo a\n\n# comment\nbogus\necho b\n", "a\nline 4: unknown command: bogus\n"},
        {"\n\n  \nplaylist activate Nope\necho b\n", "line 4: no playlist: Nope\n"},
        {"play\n", "line 1: missing playlist name\n"},
        {"playlist new A\nplay A x\n", "line 2: not a valid item index: x\n"},
        {"playlist new A\nplay A 0\n", "line 2: no item 0 in playlist A\n"},
        {"playlist new A\nplaylist new a\n", "line 2: playlist exists: a\n"},
        {"seek abc\n", "line 1: not a valid time in seconds: abc\n"},
        {"advance -1\n", "line 1: not a valid number of seconds: -1\n"},
        {"seek 1\n", "line 1: nothing is playing\n"},
        {"order Sideways\n", "line 1: no playback order: Sideways\n"},
        {"library count now\n", "line 1: unexpected argument: now\n"},
        {"library shelve x\n", "line 1: unknown library command: shelve\n"},
        {"playlist new \"A b\nx\n", "line 1: unterminated quote in playlist name\n"},
        {"menu run Probe/Nope\n", "line 1: no menu command: Probe/Nope\n"},
        {"menu run Probe/Lookup\n", "line 1: Service not found\n"},
        {"playlist new A\nplaylist print A $left(\n", "line 2: invalid title format: $left(\n"},
        {"seam answer-box many\n", "line 1: not a valid button id: many\n"},
        {"seam answer-colour 12345\n", "line 1: not a colour (RRGGBB): 12345\n"},
        {"seam answer-colour 11223G\n", "line 1: not a colour (RRGGBB): 11223G\n"},
        {"seam answer-colour\n", "line 1: missing colour (RRGGBB) or -\n"},
        {"seam answer-font Tahoma 0\n", "line 1: not a font height: 0\n"},
        {"seam answer-font Tahoma 12px\n", "line 1: not a font height: 12px\n"},
        {"seam answer-font Tahoma\n", "line 1: missing font height\n"},
        {"seam answer-font - 12\n", "line 1: unexpected argument: 12\n"},
        {"seam answer-font \"No Such Face\" -12\n", "line 1: no font face No Such Face is installed\n"},
        {"config load\n", "line 1: unknown config command: load\n"},
    };
    for (const Case& c : cases) {
        // Each script starts without the playlists the one before it left in the profile.
        DeleteFileW(widen(profile() + "\\config\\host-playlists.bin").c_str());
        RunResult r = run_script(c.script);
        EXPECT_EQ(r.out, c.out) << c.script;
        EXPECT_EQ(r.exit_code, 2) << c.script;
    }
}

TEST_F(Runner, ATaskThatKeepsPostingIsAnError) {
    RunResult r = run_commands({"echo start", "menu run Probe/Runaway", "echo never"});
    // rfind from position 0 matches only a prefix, so the text after the colon is not checked.
    EXPECT_EQ(r.out.rfind("start\nline 2: main-thread tasks did not finish: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("never"), std::string::npos);
    EXPECT_EQ(r.exit_code, 2);
}

TEST_F(Runner, ConfigurationIsSavedWhenARunFails) {
    // Two Bumps from 7 make 9, and the failing third line still leaves that counter saved, as the
    // next run's box shows.
    RunResult r = run_commands({"menu run Probe/Bump", "menu run Probe/Bump", "bogus"});
    EXPECT_EQ(r.out, "line 3: unknown command: bogus\n");
    EXPECT_EQ(r.exit_code, 2);
    r = run_commands({"menu run Probe/Box"});
    EXPECT_EQ(r.out, "message box: Probe: Counter is 9\n");
}

TEST_F(Runner, ConfigSaveWritesTheStreamsNow) {
    RunResult r = run_commands({"menu run Probe/Bump", "config save"});
    EXPECT_EQ(r.exit_code, 0);
    const std::vector<uint8_t> saved = read_bytes(config_path());
    // The check is only that the stored bytes changed after the later run's saves, not what they
    // now hold.
    r = run_commands({"menu run Probe/Bump", "config save", "menu run Probe/Bump"});
    EXPECT_NE(read_bytes(config_path()), saved);
}

TEST_F(Runner, TheSeamScriptsAndRecordsDialogs) {
    // answer-box sets the button that the next message box returns. The box still prints, and seam
    // records lists the call tab-separated with its text and caption.
    RunResult r = run_commands({"seam answer-box 6", "menu run Probe/Box", "seam records"});
    EXPECT_EQ(r.out, "message box: Probe: Counter is 7\nuMessageBox\tCounter is 7\tProbe\t0\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(Runner, UnusableCommandLinesExitWithOne) {
    // A file where the profile folder should be: nothing can ever be saved there.
    const std::string profile_file = profile() + ".file";
    write_bytes(profile_file, {1, 2, 3});
    struct Case {
        std::vector<std::string> args;
        const char* first_words;
    } cases[] = {
        {{}, "--profile is required"},
        {{"--profile", "x", "--gui"}, "--gui needs --script or -c"},
        {{"--profile", "x", "-c", "echo", "--script", "y"}, "--script and -c do not mix"},
        {{"--profile", "x", "--script"}, "--script needs a value"},
        {{"--profile", "x", "--verbose"}, "unknown argument --verbose"},
        {{"--profile", "x", "--script", "Z:\\no\\such\\script.txt"}, "cannot open script"},
        {{"--profile", profile_file, "-c", "echo on"}, "the profile"},
    };
    // Every case must fail before any command runs: exit code 1, stderr starting with the given
    // words, and nothing on stdout.
    for (const Case& c : cases) {
        RunResult r = run_orvex(c.args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err.rfind(c.first_words, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Runner, ReportsAnUnreadableConfigurationAndGoesOn) {
    // Only the config folder is made, so the probe's entry is the one stored file present when the
    // host starts.
    make_folder(profile());
    make_folder(profile() + "\\config");
    // The records entry claims three records and holds one.
    std::vector<uint8_t> stream{0xBF, 0x8F, 0x55, 0x6A, 0xB6, 0x8F, 0xE4, 0x48, 0xB7, 0xFD, 0x76, 0x44, 0xEB, 0xC5, 0x7A, 0x2F,
                                8,    0,    0,    0,    3,    0,    0,    0,    9,    0,    0,    0};
    write_bytes(config_path(), stream);
    RunResult r = run_commands({"echo on"});
    // The restore failure is reported on stdout ahead of the script's own output, and the run
    // still exits with 0.
    EXPECT_EQ(r.out, "probe.dll: configuration not restored: Unsupported format or corrupted file\non\n");
    EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace orvex::app::test
