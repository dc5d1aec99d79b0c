// The playlist view through the real host (orvex.exe --gui): it keeps the playing row in sight
// as tracks follow one another, leaves a person who scrolled the playing row out of sight where
// they are until they bring it back or start a track, and its order box shows the playback
// order in force, wherever it was changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

constexpr int tracks = 200;

struct Rows {
    int first = -1, last = -1;
    bool shows(int row) const { return row >= first && row <= last; }
};

class PlaylistFollow : public ::testing::Test {
protected:
    void SetUp() override {
        // Long tracks, so that real time moves no track on while the script runs.
        std::string catalogue = "path\tlength\tartist\ttitle\n";
        for (int i = 0; i < tracks; ++i) {
            const std::string n = std::to_string(i);
            catalogue += "C:\\music\\" + n + ".wav\t600\tArtist\tSong " + n + "\n";
        }
        write_text(work / "library.tsv", catalogue);
    }
    // Runs `script` after the library, a playlist "Mix" of it and the shown window; answers the
    // output lines after the set-up.
    std::vector<std::string> run(const std::string& script) {
        write_text(work / "script.txt", "library add " + work / "library.tsv" +
                                            "\nplaylist new Mix\nplaylist activate Mix\nplaylist add Mix ALL\nwindow show 700 420\n" + script);
        RunResult r = run_orvex({"--profile", work / "profile", "--components", probe_folder(), "--gui", "--script",
                                 work / "script.txt"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        std::vector<std::string> lines;
        for (size_t start = 0; start < r.out.size();) {
            size_t end = r.out.find('\n', start);
            if (end == std::string::npos) end = r.out.size();
            lines.push_back(r.out.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_GE(lines.size(), 2u) << r.out;
        if (lines.size() >= 2) lines.erase(lines.begin(), lines.begin() + 2);  // tracks and items added
        return lines;
    }
    static Rows rows_of(const std::string& line) {
        Rows rows;
        int count = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "rows %d-%d of %d", &rows.first, &rows.last, &count), 3) << line;
        EXPECT_EQ(count, tracks) << line;
        return rows;
    }

    TempFolder work;
};

constexpr const char* list_rows = "dialog \"Orvex\" rows 101\n";
constexpr const char* next_track = "seek 600\n";  // the end of the track: the next one plays

TEST_F(PlaylistFollow, ThePlayingRowStaysInSightAsTracksFollow) {
    std::string script = list_rows;
    script += "play Mix 150\n";
    script += list_rows;
    for (int i = 0; i < 30; ++i) script += std::string(next_track) + list_rows;
    const std::vector<std::string> lines = run(script);
    ASSERT_EQ(lines.size(), 32u);
    const Rows start = rows_of(lines[0]);
    EXPECT_EQ(start.first, 0);
    const int page = start.last + 1;
    ASSERT_GE(page, 3) << "the window shows a few rows";
    ASSERT_LT(page, 30) << "more tracks play than one page shows";
    // A started track is brought into sight; each next one too, page after page.
    for (int i = 0; i <= 30; ++i) EXPECT_TRUE(rows_of(lines[size_t(1 + i)]).shows(150 + i)) << "track " << 150 + i << ": " << lines[size_t(1 + i)];
}

TEST_F(PlaylistFollow, APersonWhoScrolledAwayKeepsTheirViewUntilTheyComeBack) {
    std::string script = "play Mix 100\n";
    script += std::string(next_track) + list_rows;    // 101 in sight
    script += "dialog \"Orvex\" select 101 0\n";     // the person goes to the top
    script += list_rows;
    for (int i = 0; i < 3; ++i) script += std::string(next_track) + list_rows;  // 102 to 104 play
    script += "dialog \"Orvex\" select 101 104\n";   // back at the playing row
    for (int i = 0; i < 20; ++i) script += std::string(next_track) + list_rows;  // 105 to 124
    script += "dialog \"Orvex\" key home\n";         // away again, by key
    script += std::string(next_track) + list_rows;  // 125
    script += "play Mix 60\n";                     // a track the person starts
    script += list_rows;
    const std::vector<std::string> lines = run(script);
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_TRUE(rows_of(lines[0]).shows(101)) << lines[0];
    const Rows top = rows_of(lines[1]);
    EXPECT_EQ(top.first, 0) << lines[1];
    for (size_t i = 2; i <= 4; ++i) EXPECT_EQ(rows_of(lines[i]).first, 0) << "the view stays: " << lines[i];
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(rows_of(lines[size_t(5 + i)]).shows(105 + i)) << "track " << 105 + i << ": " << lines[size_t(5 + i)];
    EXPECT_EQ(rows_of(lines[25]).first, 0) << "the view stays after Home: " << lines[25];
    EXPECT_FALSE(rows_of(lines[25]).shows(125)) << lines[25];
    EXPECT_TRUE(rows_of(lines[26]).shows(60)) << lines[26];
}

TEST_F(PlaylistFollow, TheOrderBoxShowsTheOrderInForce) {
    const std::vector<std::string> lines = run(
        "dialog \"Orvex\" text 107\n"
        "order Shuffle (tracks)\n"
        "dialog \"Orvex\" text 107\n"
        "order Repeat (playlist)\n"
        "dialog \"Orvex\" text 107\n"
        "dialog \"Orvex\" select 107 Random\n"
        "dialog \"Orvex\" text 107\n");
    EXPECT_EQ(lines, (std::vector<std::string>{"Default", "Shuffle (tracks)", "Repeat (playlist)", "Random"}));
}

}  // namespace
}  // namespace orvex::app::test
