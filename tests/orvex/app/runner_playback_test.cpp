// A runner script over a small WAV library: two playlists, play, pause, seek and advance
// through the ends of tracks under "Default" and "Repeat (track)".
#include <gtest/gtest.h>

#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

// Each status line shows the state, the playlist and item, artist - title, and the position out of
// the track's length, so the expected output below traces every step of the script.
TEST(RunnerPlayback, PlaysThroughTwoPlaylists) {
    TempFolder work;
    const std::string lib = work / "lib";
    make_folder(lib);
    // The lengths in seconds (3, 2, 4 and 1) decide where each advance crosses a track end; the
    // INFO tags supply the artist, album, track number and title that the expected output prints.
    write_wav(lib + "\\a1.wav", 3, {{"IART", "Alpha"}, {"IPRD", "First"}, {"ITRK", "1"}, {"INAM", "One"}});
    write_wav(lib + "\\a2.wav", 2, {{"IART", "Alpha"}, {"IPRD", "First"}, {"ITRK", "2"}, {"INAM", "Two"}});
    write_wav(lib + "\\b1.wav", 4, {{"IART", "Beta"}, {"IPRD", "Second"}, {"ITRK", "1"}, {"INAM", "Three"}});
    write_wav(lib + "\\b2.wav", 1, {{"IART", "Beta"}, {"IPRD", "Second"}, {"ITRK", "2"}, {"INAM", "Four"}});
    // Names match without regard to case: "artist IS alpha" finds Alpha and "beta list" activates
    // Beta list. Quotes keep a space inside a name.
    write_text(work / "script.txt",
               "library add " + lib + "\n"
               "library count\n"
               "playlist new Alpha\n"
               "playlist new \"Beta list\"\n"
               "playlist add Alpha artist IS alpha\n"
               "playlist add \"Beta list\" artist IS Beta\n"
               "playlist activate \"beta list\"\n"
               "playlist print Alpha\n"
               "playlist print \"Beta list\" %title% (%length%)\n"
               "# Default: one track after the other, then stop\n"
               "play Alpha 0\n"
               "status\n"
               "advance 1.5\n"
               "pause\n"
               "advance 1\n"
               "status\n"
               "resume\n"
               "seek 2.5\n"
               "status\n"
               "advance 1\n"
               "status\n"
               "playlist list\n"
               "advance 2\n"
               "status\n"
               "# Repeat (track): the same track again\n"
               "order Repeat (track)\n"
               "play \"Beta list\" 1\n"
               "advance 2.25\n"
               "status\n"
               "format \"Beta list\" 0 %artist% / %album% / %length_seconds%\n"
               "stop\n"
               "status\n");
    // The components folder is never created here, so the run has only the host's own commands.
    RunResult r = run_orvex({"--profile", work / "profile", "--components", work / "none", "--script",
                             work / "script.txt"});
    // Traced: advancing 1.5 s and then pausing leaves the next advance at 1.500. Seeking to 2.5
    // and advancing 1 crosses the 3 s end into Two at 0.500, and advancing 2 passes Two's 2 s end
    // and stops. Under Repeat (track), 2.25 s over the 1 s Four lands at 0.250.
    EXPECT_EQ(r.out,
              "4 tracks added\n"
              "4 tracks\n"
              "2 items added\n"
              "2 items added\n"
              "0: Alpha - First - 01 - One\n"
              "1: Alpha - First - 02 - Two\n"
              "0: Three (0:04)\n"
              "1: Four (0:01)\n"
              "playing Alpha:0 Alpha - One at 0.000 of 3.000\n"
              "paused Alpha:0 Alpha - One at 1.500 of 3.000\n"
              "playing Alpha:0 Alpha - One at 2.500 of 3.000\n"
              "playing Alpha:1 Alpha - Two at 0.500 of 2.000\n"
              "0: Alpha (2 items) [playing]\n"
              "1: Beta list (2 items) [active]\n"
              "stopped\n"
              "playing Beta list:1 Beta - Four at 0.250 of 1.000\n"
              "Beta / Second / 4\n"
              "stopped\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace orvex::app::test
