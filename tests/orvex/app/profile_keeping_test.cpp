// What the host keeps of a person's work, through orvex.exe with kestrova and quenby: saved
// soon after a confirmed change (a kill then loses nothing), at once when the session ends,
// damaged files kept aside and told, one host per profile, saves that fail told and tried
// again, playlists kept between runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orvex/app/win_text.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

constexpr const char* kestrova_page = "{54B6686C-86BF-4224-8148-18B7C8D5C719}";
constexpr const char* quenby_element = "{9F091E00-9208-408D-818A-1619B19AA41A}";

// Adds the pool NAME on kestrova's page and confirms the preferences with OK.
std::string add_pool(const std::string& name) {
    return std::string("prefs open ") + kestrova_page +
           "\n"
           "dialog \"Preferences\" click 1009\n"
           "dialog \"Kestrova pool\" text 1018 " +
           name +
           "\n"
           "dialog \"Kestrova pool\" text 1019 %album%\n"
           "dialog \"Kestrova pool\" click 1\n"
           "prefs ok\n";
}

bool contains(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Files of `folder` whose names start with `prefix`.
std::vector<std::string> files_starting(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> out;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(widen(folder + "\\" + prefix + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return out;
    do out.push_back(folder + "\\" + narrow(found.cFileName));
    while (FindNextFileW(find, &found));
    FindClose(find);
    return out;
}

class ProfileKeeping : public ::testing::Test {
protected:
    std::vector<std::string> args(const std::string& script, bool gui) {
        write_text(work / ("script" + std::to_string(++scripts) + ".txt"), script);
        std::vector<std::string> a{"--profile", profile()};
        if (gui) a.push_back("--gui");
        a.insert(a.end(), {"--script", work / ("script" + std::to_string(scripts) + ".txt")});
        return a;
    }
    RunResult run(const std::string& script, bool gui = false) { return run_orvex(args(script, gui)); }
    std::string profile() const { return work / "profile"; }
    std::string config(const std::string& entry) const { return profile() + "\\config\\" + entry + ".bin"; }

    TempFolder work;
    int scripts = 0;
};

TEST_F(ProfileKeeping, ConfirmedChangesOutliveAKillSoonAfter) {
    write_wav(work / "a.wav", 1.0, {{"IART", "Ann"}});
    HostProcess host(args("library add " + (work / "a.wav") + "\nplaylist new Kept\nplaylist add Kept ALL\n" +
                              add_pool("Blues") + "element add " + quenby_element + "\necho changed\nwait 60000\n",
                          true));
    ASSERT_TRUE(host.wait_for_output("changed", 60000)) << host.out() << host.err();
    // Soon after: a second is plenty, and nothing is closed before the kill.
    Sleep(1500);
    host.kill();

    RunResult after = run("menu list\nplaylist list\n");
    EXPECT_EQ(after.exit_code, 0) << after.out << after.err;
    EXPECT_NE(after.out.find("Blues"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("0: Kept (1 items)"), std::string::npos) << after.out;
    RunResult layout = run("layout print\n", true);
    EXPECT_NE(layout.out.find(quenby_element), std::string::npos) << layout.out << layout.err;
}

TEST_F(ProfileKeeping, TheSessionsEndSavesWhatAnOpenDialogHeldBack) {
    // While the preferences are open, a change elsewhere waits for them to close; the end
    // of the session does not wait.
    HostProcess host(args(std::string("prefs open ") + kestrova_page + "\nelement add " + quenby_element +
                              "\necho changed\nwait 60000\n",
                          true));
    ASSERT_TRUE(host.wait_for_output("changed", 60000)) << host.out() << host.err();
    Sleep(1500);
    EXPECT_FALSE(file_exists(config("host-layout"))) << "saved while the preferences were open";
    HWND main = static_cast<HWND>(find_window(host.id(), L"OrvexMainWindow"));
    ASSERT_NE(main, nullptr);
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer));
    EXPECT_EQ(answer, TRUE) << "the host must let the session end";
    ASSERT_TRUE(SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer));
    // The system ends the process once every window has answered.
    host.kill();
    RunResult layout = run("layout print\n", true);
    EXPECT_NE(layout.out.find(quenby_element), std::string::npos) << layout.out << layout.err;
}

TEST_F(ProfileKeeping, AStoredFileThatCannotBeReadWholeIsKeptAsideAndTold) {
    write_wav(work / "a.wav", 1.0, {});
    RunResult first =
        run(add_pool("Blues") + "library add " + (work / "a.wav") + "\nplaylist new Kept\nplaylist add Kept ALL\n", true);
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    const std::vector<uint8_t> pools = read_bytes(config("kestrova.dll"));
    const std::vector<uint8_t> playlists = read_bytes(config("host-playlists"));
    ASSERT_TRUE(contains(pools, "Blues"));
    ASSERT_FALSE(playlists.empty());

    struct Case {
        const char* entry;
        std::vector<uint8_t> whole;
        size_t cut;
    };
    const std::vector<Case> cases{
        {"kestrova.dll", pools, 7},                    // inside the first entry's identity
        {"kestrova.dll", pools, 18},                   // inside its byte count
        {"kestrova.dll", pools, pools.size() - 1},     // inside the last entry
        {"host-playlists", playlists, playlists.size() - 3},
        {"host-playlists", playlists, 4},
    };
    for (const Case& c : cases) {
        const std::string path = config(c.entry);
        for (const std::string& old : files_starting(profile() + "\\config", std::string(c.entry) + ".bin.damaged-"))
            DeleteFileW(widen(old).c_str());
        const std::vector<uint8_t> cut(c.whole.begin(), c.whole.begin() + std::ptrdiff_t(c.cut));
        write_bytes(path, cut);

        RunResult r = run("playlist list\n");
        const std::string label = std::string(c.entry) + " cut at " + std::to_string(c.cut);
        EXPECT_EQ(r.exit_code, 0) << label << r.out << r.err;
        const std::vector<std::string> kept =
            files_starting(profile() + "\\config", std::string(c.entry) + ".bin.damaged-");
        ASSERT_EQ(kept.size(), 1u) << label << r.err;
        EXPECT_EQ(read_bytes(kept[0]), cut) << label;
        EXPECT_NE(r.err.find("The stored file " + path + " could not be read whole"), std::string::npos)
            << label << r.err;
        EXPECT_NE(r.err.find("it is kept as " + kept[0]), std::string::npos) << label << r.err;
        // The host went on and wrote a whole file over the damaged one.
        EXPECT_NE(read_bytes(path), cut) << label;
        write_bytes(path, c.whole);
    }

    // In the window, a script gets the box printed after its first command and goes on.
    std::vector<uint8_t> layout = read_bytes(config("host-layout"));
    ASSERT_GT(layout.size(), 10u);
    write_bytes(config("host-layout"), std::vector<uint8_t>(layout.begin(), layout.end() - 5));
    RunResult gui = run("echo first\necho second\n", true);
    EXPECT_EQ(gui.exit_code, 0) << gui.out << gui.err;
    EXPECT_NE(gui.out.find("first\nmessage box: Orvex: The stored file " + config("host-layout") +
                           " could not be read whole"),
              std::string::npos)
        << gui.out;
    EXPECT_NE(gui.out.find("second"), std::string::npos) << gui.out;
}

TEST_F(ProfileKeeping, OneHostPerProfileAndTheLockEndsWithAKilledHost) {
    HostProcess first(args("echo up\nwait 60000\n", true));
    ASSERT_TRUE(first.wait_for_output("up", 60000)) << first.out() << first.err();
    // Another spelling of the same folder is the same profile.
    for (const std::string& spelling : {profile(), profile() + "\\", work.path() + "/profile"}) {
        write_text(work / "second.txt", "echo second\n");
        RunResult second = run_orvex({"--profile", spelling, "--script", work / "second.txt"});
        EXPECT_EQ(second.exit_code, 1) << spelling;
        EXPECT_EQ(second.out.find("second"), std::string::npos) << spelling;
        EXPECT_NE(second.err.find("is in use by another Orvex"), std::string::npos) << spelling << second.err;
    }
    first.kill();
    RunResult later = run("echo later\n");
    EXPECT_EQ(later.exit_code, 0) << later.out << later.err;
    EXPECT_NE(later.out.find("later"), std::string::npos);
}

TEST_F(ProfileKeeping, ASaveThatFailsIsToldKeptInMemoryAndTriedAgain) {
    // A folder where the save's temporary file must go makes every save of that entry fail,
    // as a full disk or a read-only folder would.
    ASSERT_EQ(run("echo make the profile\n").exit_code, 0);
    const std::string blocker = config("kestrova.dll") + ".tmp";
    make_folder(blocker);

    RunResult headless = run(add_pool("Blues") + "config save\necho after\n", true);
    EXPECT_EQ(headless.exit_code, 2) << headless.out;
    EXPECT_NE(headless.out.find("configuration not saved: kestrova.dll: cannot create"), std::string::npos)
        << headless.out;
    EXPECT_EQ(headless.out.find("after"), std::string::npos);

    // The box prints (line breaks as \n) after the command that follows the failed save.
    HostProcess host(args(add_pool("Jazz") + "wait 3000\necho blocked\nwait 60000\n", true));
    ASSERT_TRUE(host.wait_for_output("message box: Orvex: Orvex could not save your changes:\\nkestrova.dll: cannot create",
                                     60000))
        << host.out() << host.err();
    EXPECT_EQ(host.out().find("could not save", host.out().find("could not save") + 1), std::string::npos)
        << "told once while it keeps failing";
    RemoveDirectoryW(widen(blocker).c_str());
    // The next change (here: the end of the run) saves what was kept in memory.
    HWND main = static_cast<HWND>(find_window(host.id(), L"OrvexMainWindow"));
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(host.wait(30000), 0) << host.out() << host.err();
    RunResult after = run("menu list\n");
    EXPECT_NE(after.out.find("Jazz"), std::string::npos) << after.out;
}

TEST_F(ProfileKeeping, PlaylistsComeBackWithTheirItemsInOrderAndTheActiveOne) {
    for (const char* name : {"a", "b", "c"}) write_wav(work / (std::string(name) + ".wav"), 1.0, {{"INAM", name}});
    RunResult first = run("library add " + work.path() +
                          "\nplaylist new One\nplaylist new Two\nplaylist add Two ALL\nplaylist add One title IS b\n"
                          "playlist activate Two\norder Shuffle (albums)\nplaylist list\nplaylist print Two %title%\n");
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    RunResult second = run("playlist list\nplaylist print Two %title%\nplaylist print One %title%\n");
    ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
    EXPECT_EQ(second.out.substr(0, second.out.find("0: b")), first.out.substr(first.out.find("0: One")))
        << first.out << "----\n"
        << second.out;
    EXPECT_NE(second.out.find("0: b"), std::string::npos);
}

}  // namespace
}  // namespace orvex::app::test
