/*
 * Tests Library, which loads tracks from a folder of WAV files or from a tab-separated catalogue
 * and reports what it skips. A folder is scanned recursively and each WAV file gives a length,
 * file size and its INFO tags; a catalogue gives one track per row, with the path, length and
 * filesize columns kept apart from the metadata. The tests also cover the order of items, tracks
 * refreshed in place when a source is added again, find across spellings of a path, open_audio for
 * playback, and the binary form kept in the image folder. LibraryTest collects report lines in
 * reports; LibraryImage adds a catalogue and an image folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/exceptions.h"
#include "orvex/core/fs_path.h"
#include "orvex/core/library.h"
#include "orvex/core/live_object.h"
#include "orvex/core/track.h"
#include "orvex/core/track_image.h"
#include "wav_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvex::core {
namespace {

using test::TempFolder;
using test::WavSpec;

class LibraryTest : public ::testing::Test {
protected:
    std::vector<std::string> reports;
    // Declared after reports, so the vector the callback appends to is built before the library
    // and destroyed after it.
    Library library{[this](const std::string& line) { reports.push_back(line); }};

    // Answers the first item, in items() order, whose path ends with suffix, or null when none
    // does.
    const metadb_handle* find(const std::string& suffix) const {
        for (const auto& t : library.items()) {
            std::string path = t->get_path();
            if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                return t.get_ptr();
        }
        return nullptr;
    }
    // Missing fields read as "<absent>" so they cannot be confused with an empty value.
    std::string meta(const metadb_handle* t, const char* name) const {
        const char* v = t->get_meta(name);
        return v ? v : "<absent>";
    }
    bool reported(const std::string& needle) const {
        return std::any_of(reports.begin(), reports.end(),
                           [&](const std::string& r) { return r.find(needle) != std::string::npos; });
    }
};

// Each INFO chunk id gives one field: INAM title, IART artist, IPRD album, IGNR genre, ICRD date,
// ITRK tracknumber and IAAR album artist; field names are looked up without regard to case, as the
// ARTIST check shows.
TEST_F(LibraryTest, WavFolderGivesTagsLengthAndSizeRecursively) {
    TempFolder dir("wav");
    WavSpec spec;
    spec.info = {{"INAM", "Blue Train"}, {"IART", "John Coltrane"}, {"IPRD", "Blue Train"},
                 {"IGNR", "Jazz"},       {"ICRD", "1957"},          {"ITRK", "1"},
                 {"IAAR", "Coltrane"}};
    // 44100 * 3 / 2 = 66150 frames at 44100 Hz make the 1.5 seconds checked below.
    auto bytes = test::make_wav(spec, test::sine(440, 0.5, 44100, 2, 44100 * 3 / 2));
    test::write_file(dir.path() / "a" / "b" / "one.wav", bytes);
    WavSpec mono;
    mono.channels = 1;
    mono.format = 3;
    mono.bits = 32;
    mono.rate = 8000;
    // Mono 32-bit samples of format 3 (IEEE float): 4000 of them at 8000 Hz make 0.5 seconds, and
    // the upper-case .WAV extension is still picked up.
    test::write_file(dir.path() / "two.WAV", test::make_wav(mono, std::vector<float>(4000, 0.25f)));
    // A file that is not a WAV file is passed over without a report, as reports.empty() below
    // shows.
    test::write_text(dir.path() / "notes.txt", "not audio");

    EXPECT_EQ(library.add_path(dir.str()), 2u);
    ASSERT_EQ(library.size(), 2u);
    const metadb_handle* one = find("one.wav");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(meta(one, "title"), "Blue Train");
    EXPECT_EQ(meta(one, "ARTIST"), "John Coltrane");
    EXPECT_EQ(meta(one, "album"), "Blue Train");
    EXPECT_EQ(meta(one, "genre"), "Jazz");
    EXPECT_EQ(meta(one, "date"), "1957");
    EXPECT_EQ(meta(one, "tracknumber"), "1");
    EXPECT_EQ(meta(one, "album artist"), "Coltrane");
    EXPECT_DOUBLE_EQ(one->get_length(), 1.5);
    // The size is the whole file as written, header included.
    EXPECT_EQ(one->get_filestats().size, bytes.size());

    const metadb_handle* two = find("two.WAV");
    ASSERT_NE(two, nullptr);
    EXPECT_DOUBLE_EQ(two->get_length(), 0.5);
    EXPECT_EQ(meta(two, "title"), "<absent>");
    EXPECT_TRUE(reports.empty());
}

TEST_F(LibraryTest, Latin1TagTextIsConverted) {
    TempFolder dir("latin1");
    WavSpec spec;
    // "Bj\xF6rk" is not valid UTF-8 and is read as Latin-1, while "J\xC3\xB3ga" already is UTF-8
    // and comes through unchanged, so the choice is made tag by tag.
    spec.info = {{"IART", "Bj\xF6rk"}, {"INAM", "J\xC3\xB3ga"}};
    test::write_file(dir.path() / "x.wav", test::make_wav(spec, std::vector<float>(200, 0.0f)));
    library.add_path(dir.str());
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(meta(library.items()[0].get_ptr(), "artist"), "Bj\xC3\xB6rk");
    EXPECT_EQ(meta(library.items()[0].get_ptr(), "title"), "J\xC3\xB3ga");
}

TEST_F(LibraryTest, UnreadableFilesAreSkippedByNameAndTheRestLoads) {
    TempFolder dir("bad");
    WavSpec spec;
    auto good = test::make_wav(spec, std::vector<float>(400, 0.1f));
    test::write_file(dir.path() / "good.wav", good);
    test::write_file(dir.path() / "empty.wav", {});
    test::write_file(dir.path() / "text.wav",
                     std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
    test::write_file(dir.path() / "truncated.wav", std::vector<uint8_t>(good.begin(), good.begin() + 30));
    auto no_data = good;
    // Bytes 36 to 39 are overwritten with "junk", so that file is expected to be reported as
    // having no data chunk.
    std::memcpy(no_data.data() + 36, "junk", 4);
    test::write_file(dir.path() / "nodata.wav", no_data);
    WavSpec adpcm;
    // Format 2 with 4-bit samples is expected to be refused as an unsupported sample format.
    adpcm.format = 2;
    adpcm.bits = 4;
    test::write_file(dir.path() / "adpcm.wav", test::make_wav(adpcm, {}));

    EXPECT_EQ(library.add_path(dir.str()), 1u);
    EXPECT_EQ(library.size(), 1u);
    for (const char* name : {"empty.wav", "text.wav", "truncated.wav", "nodata.wav", "adpcm.wav"})
        EXPECT_TRUE(reported(std::string(name) + "\"")) << name;
    EXPECT_TRUE(reported("not a RIFF WAVE file"));
    EXPECT_TRUE(reported("no data chunk"));
    EXPECT_TRUE(reported("unsupported sample format 2"));
    // Five reports for five bad files: good.wav loads without one.
    EXPECT_EQ(reports.size(), 5u);
}

TEST_F(LibraryTest, DataChunkCutShortKeepsTheFramesPresent) {
    TempFolder dir("short");
    WavSpec spec;
    auto bytes = test::make_wav(spec, std::vector<float>(2 * 1000, 0.1f));
    bytes.resize(bytes.size() - 401);  // 100 frames and a quarter missing
    test::write_file(dir.path() / "cut.wav", bytes);
    library.add_path(dir.str());
    ASSERT_EQ(library.size(), 1u);
    // With 4-byte frames, losing 401 bytes takes 100 whole frames and one byte of another; that
    // partial frame is dropped too, leaving 1000 - 101 = 899 frames.
    EXPECT_DOUBLE_EQ(library.items()[0]->get_length(), 899.0 / 44100.0);
}

TEST_F(LibraryTest, CatalogueReservedColumnsAndMetadata) {
    TempFolder dir("tsv");
    test::write_text(dir.path() / "lib.tsv",
                     "\xEF\xBB\xBFPath\tLENGTH\tfilesize\tartist\talbum artist\ttitle\r\n"
                     "/m/a.flac\t215.5\t1234567\tAlpha\t\tSong A\r\n"
                     "/m/b.flac\t\t\tBeta\tVarious\tSong B\r\n"
                     "\n"
                     "/m/c.flac\t60\t99\tGamma");  // no line end, fewer cells
    // The leading byte order mark and the CRLF line ends are stripped, header names match without
    // regard to case, and the blank line gives no row, so 3 tracks load.
    EXPECT_EQ(library.add_path(dir.str("lib.tsv")), 3u);
    const metadb_handle* a = find("a.flac");
    const metadb_handle* b = find("b.flac");
    const metadb_handle* c = find("c.flac");
    ASSERT_TRUE(a && b && c);
    // The reserved columns set length and file size and never become fields; an empty metadata
    // cell adds no field.
    EXPECT_DOUBLE_EQ(a->get_length(), 215.5);
    EXPECT_EQ(a->get_filestats().size, 1234567u);
    EXPECT_EQ(meta(a, "artist"), "Alpha");
    EXPECT_EQ(meta(a, "album artist"), "<absent>");
    EXPECT_EQ(meta(a, "path"), "<absent>");
    EXPECT_EQ(meta(a, "length"), "<absent>");
    EXPECT_STREQ(a->get_path(), "/m/a.flac");
    // Empty length and filesize cells read as 0.
    EXPECT_DOUBLE_EQ(b->get_length(), 0.0);
    EXPECT_EQ(b->get_filestats().size, 0u);
    EXPECT_EQ(meta(b, "album artist"), "Various");
    // A row with fewer cells than the header lacks the fields of the columns it does not reach.
    EXPECT_EQ(meta(c, "title"), "<absent>");
    EXPECT_TRUE(reports.empty());
}

TEST_F(LibraryTest, CatalogueBadRowsAreSkippedWithTheirLineNumbers) {
    TempFolder dir("tsvbad");
    test::write_text(dir.path() / "lib.tsv",
                     "path\tlength\tfilesize\ttitle\n"
                     "/ok/1\t1\t1\tfine\n"
                     "/bad/length\tlong\t1\tx\n"
                     "\t5\t1\tno path\n"
                     "/bad/size\t1\t-3\tx\n"
                     "/bad/cells\t1\t1\tx\textra\n"
                     "/bad/nan\tnan\t1\tx\n"
                     "/bad/inf\tinf\t1\tx\n"
                     "/bad/negative\t-5\t1\tx\n"
                     "/ok/2\t2\t2\tfine\n");
    EXPECT_EQ(library.add_path(dir.str("lib.tsv")), 2u);
    EXPECT_TRUE(reported("line 3: row skipped, length \"long\""));
    EXPECT_TRUE(reported("line 4: row skipped, no path"));
    EXPECT_TRUE(reported("line 5: row skipped, file size \"-3\""));
    EXPECT_TRUE(reported("line 6: row skipped, more cells than the header row"));
    EXPECT_TRUE(reported("line 7: row skipped"));
    EXPECT_TRUE(reported("line 8: row skipped, length \"inf\""));
    EXPECT_TRUE(reported("line 9: row skipped, length \"-5\""));
    // Seven bad rows give seven reports; the two good rows give none.
    EXPECT_EQ(reports.size(), 7u);
}

TEST_F(LibraryTest, ManyBadRowsAreSummarised) {
    TempFolder dir("tsvmany");
    std::string text = "path\tlength\n";
    for (int i = 0; i < 25; ++i) text += "/x\tbad\n";
    test::write_text(dir.path() / "lib.tsv", text);
    EXPECT_EQ(library.add_path(dir.str("lib.tsv")), 0u);
    // The first 10 bad rows are reported one by one and the other 15 in one summary line: 11 lines
    // for 25 rows.
    EXPECT_EQ(reports.size(), 11u);
    EXPECT_TRUE(reported(": 15 more rows skipped"));
}

TEST_F(LibraryTest, CatalogueWithoutPathColumnOrHeaderIsSkippedWhole) {
    TempFolder dir("tsvnohdr");
    test::write_text(dir.path() / "a.tsv", "title\tartist\nx\ty\n");
    test::write_text(dir.path() / "b.tsv", "");
    // A header without a path column, or an empty file, skips the whole catalogue with one report
    // each.
    EXPECT_EQ(library.add_path(dir.str("a.tsv")), 0u);
    EXPECT_EQ(library.add_path(dir.str("b.tsv")), 0u);
    EXPECT_TRUE(reported("a.tsv\": the header row has no \"path\" column"));
    EXPECT_TRUE(reported("b.tsv\" has no header row"));
    EXPECT_EQ(library.size(), 0u);
}

TEST_F(LibraryTest, PathThatIsNoLibraryRaises) {
    TempFolder dir("nolib");
    test::write_text(dir.path() / "notes.txt", "x");
    // A missing path raises exception_io_not_found; an existing file that is neither a folder nor
    // a catalogue raises exception_io.
    EXPECT_THROW(library.add_path(dir.str("missing")), exception_io_not_found);
    EXPECT_THROW(library.add_path(dir.str("notes.txt")), exception_io);
}

TEST_F(LibraryTest, ItemsStayInAscendingIdentityOrderAcrossLoads) {
    TempFolder dir("order");
    std::string one = "path\tlength\n", two = one;
    for (int i = 0; i < 500; ++i) {
        one += "/t/" + std::to_string(i) + "\t1\n";
        two += "/u/" + std::to_string(i) + "\t1\n";
    }
    test::write_text(dir.path() / "one.tsv", one);
    test::write_text(dir.path() / "two.tsv", two);
    library.add_path(dir.str("one.tsv"));
    library.add_path(dir.str("two.tsv"));
    ASSERT_EQ(library.size(), 1000u);
    const auto& items = library.items();
    // Items are ordered by address, under the total order std::less gives pointers, across both
    // loads together.
    for (size_t i = 1; i < items.size(); ++i)
        ASSERT_TRUE(std::less<const metadb_handle*>()(items[i - 1].get_ptr(), items[i].get_ptr())) << i;

    metadb_handle_list all;
    // The library's library_manager_v2 service lists the same tracks in the same order.
    library.service().query<library_manager_v2>()->get_all_items(all);
    ASSERT_EQ(all.get_count(), 1000u);
    for (size_t i = 0; i < all.get_count(); ++i) ASSERT_EQ(all[i], items[i].get_ptr());
}

TEST_F(LibraryTest, CatalogueRowsSplitAcrossReadBlocksLoadWhole) {
    TempFolder dir("blocks");
    // Rows of varying length so that some straddle the read blocks.
    std::string text = "path\tlength\ttitle\n";
    size_t rows = 0;
    while (text.size() < (17u << 20)) {
        text += "/p/" + std::to_string(rows) + "\t" + std::to_string(rows % 600) + "\t" + std::string(rows % 97, 'x') +
                "\n";
        ++rows;
    }
    test::write_text(dir.path() / "big.tsv", text);
    EXPECT_EQ(library.add_path(dir.str("big.tsv")), rows);
    EXPECT_TRUE(reports.empty());
    size_t with_title = std::count_if(library.items().begin(), library.items().end(),
                                      [](const auto& t) { return t->get_meta("title") != nullptr; });
    // Rows whose index is a multiple of 97 have an empty title cell and so no title: indices 0,
    // 97, 194 and so on, (rows + 96) / 97 of them, which is one when rows is 97.
    EXPECT_EQ(with_title, rows - (rows + 96) / 97);
}

TEST_F(LibraryTest, OpensWavTracksOnlyForPlayback) {
    TempFolder dir("decode");
    WavSpec spec;
    spec.channels = 2;
    test::write_file(dir.path() / "s.wav", test::make_wav(spec, {0.5f, -0.5f, 0.25f, -1.0f}));
    test::write_text(dir.path() / "c.tsv", "path\tlength\n/nowhere.wav\t3\n");
    library.add_path(dir.str("s.wav"));
    library.add_path(dir.str("c.tsv"));
    // open_audio decodes the file itself: 2 channels at 44100 Hz, with the samples read back
    // interleaved as written.
    auto audio = library.open_audio(find("s.wav"));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->channels(), 2u);
    EXPECT_EQ(audio->sample_rate(), 44100u);
    EXPECT_EQ(audio->channel_config(), 3u);
    ASSERT_EQ(audio->frames(), 2u);
    std::vector<float> samples(4);
    audio->read(0, 2, samples.data());
    EXPECT_EQ(samples, (std::vector<float>{0.5f, -0.5f, 0.25f, -1.0f}));
    // A catalogue track whose file does not exist opens as nothing and adds no report.
    EXPECT_FALSE(library.open_audio(find("/nowhere.wav")));
    EXPECT_TRUE(reports.empty());
}

// The file changed after it was added: shorter than its data when the track opens, or cut
// short while it plays. The host says so once and the track's audio is silence from there.
TEST_F(LibraryTest, AWavFileCutShortIsReportedOnceAndReadsAsSilence) {
    TempFolder dir("cut");
    WavSpec spec;
    spec.channels = 1;
    // Three blocks of tone, so the block read later lies in the half of the file that is cut off
    // below.
    const std::vector<float> tone = test::sine(440, 0.5, spec.rate, 1, 3 * WavStream::block_samples);
    const auto bytes = test::make_wav(spec, tone);
    test::write_file(dir.path() / "t.wav", bytes);
    library.add_path(dir.str("t.wav"));
    const metadb_handle* track = find("t.wav");

    auto audio = library.open_audio(track);
    ASSERT_TRUE(audio);
    std::vector<float> first(WavStream::block_samples);
    audio->read(0, first.size(), first.data());
    // The first block is read before the cut and is not silent.
    EXPECT_NE(first, std::vector<float>(first.size(), 0.0f));
    std::filesystem::resize_file(dir.path() / "t.wav", bytes.size() / 2);
    // Filled with 1.0 so that zeros after the read show that the read wrote silence.
    std::vector<float> later(WavStream::block_samples, 1.0f);
    // Read twice: the second failing read adds no second report.
    for (int i = 0; i < 2; ++i) audio->read(int64_t(2 * WavStream::block_samples), later.size(), later.data());
    EXPECT_EQ(later, std::vector<float>(later.size(), 0.0f));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Cannot decode \"" + dir.str("t.wav") + "\": file ends inside a chunk");

    reports.clear();
    // The open stream is let go before the track is opened again, which now fails with a report of
    // its own.
    audio.reset();
    EXPECT_FALSE(library.open_audio(track));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Cannot decode \"" + dir.str("t.wav") + "\": file ends inside a chunk");
}

// A library re-added or rescanned: a file already there is one track, the same object, which
// shows what was read last. With and without kept forms (the second add of an unchanged
// catalogue reads its form).
TEST_F(LibraryTest, ASourceAddedAgainRefreshesItsTracksInPlace) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept forms" : "no forms");
        TempFolder dir("again");
        Library lib([this](const std::string& line) { reports.push_back(line); });
        if (kept) lib.set_image_folder(dir.str("images"));
        test::write_text(dir.path() / "one.tsv",
                         "path\tlength\tartist\talbum\n/m/1.flac\t60\tMiles\tBlue\n/m/2.flac\t70\tMiles\tBlue\n"
                         "/m/3.flac\t80\tMiles\tKind\n");
        ASSERT_EQ(lib.add_path(dir.str("one.tsv")), 3u);
        std::vector<const metadb_handle*> first;
        for (const auto& t : lib.items()) first.push_back(t.get_ptr());
        service_ptr_t<metadb_handle> held = lib.find("/m/2.flac");
        ASSERT_TRUE(held.is_valid());
        const long live = LiveObject::count();

        // Adding the unchanged catalogue again refreshes its 3 tracks and keeps the same objects
        // in the same order.
        ASSERT_EQ(lib.add_path(dir.str("one.tsv")), 3u);
        EXPECT_EQ(lib.refreshed(), 3u);
        std::vector<const metadb_handle*> again;
        for (const auto& t : lib.items()) again.push_back(t.get_ptr());
        EXPECT_EQ(again, first) << "the same tracks, once each";

        // Another catalogue names two of the files in other spellings, with new fields, and one new file.
        test::write_text(dir.path() / "two.tsv",
                         "path\tlength\tartist\ttitle\n\\M\\2.FLAC\t71\tBill\tPeace\n/m/1.flac\t61\tBill\t\n"
                         "/m/4.flac\t90\tBill\tNew\n");
        // two.tsv names 2.flac as \M\2.FLAC and names 1.flac again, so those 2 are refreshed and
        // 4.flac is the one new track, giving 4 in all.
        const uint64_t generation = TrackStore::generation();
        ASSERT_EQ(lib.add_path(dir.str("two.tsv")), 3u);
        EXPECT_EQ(lib.refreshed(), 2u);
        EXPECT_NE(TrackStore::generation(), generation) << "what was kept by track address is stale";
        ASSERT_EQ(lib.size(), 4u);
        EXPECT_EQ(LiveObject::count(), live);
        // held is still the object first made for 2.flac, now with the path spelling, length and
        // fields of its latest row.
        EXPECT_EQ(held.get_ptr(), first[1]);
        EXPECT_STREQ(held->get_path(), "\\M\\2.FLAC");
        EXPECT_EQ(held->get_length(), 71.0);
        EXPECT_EQ(meta(held.get_ptr(), "artist"), "Bill");
        EXPECT_EQ(meta(held.get_ptr(), "title"), "Peace");
        // Refreshing replaces the fields as a whole: album came only from one.tsv and is gone.
        EXPECT_EQ(meta(held.get_ptr(), "album"), "<absent>");
        EXPECT_EQ(meta(lib.find("/m/1.flac"), "artist"), "Bill");
        // 3.flac, not named in two.tsv, keeps what one.tsv gave it.
        EXPECT_EQ(meta(lib.find("/m/3.flac"), "artist"), "Miles");
        // Each original track is still found by the spelling it was first loaded with.
        for (const metadb_handle* t : first) EXPECT_EQ(lib.find(t->get_path()), t);
        std::vector<std::string> paths;
        for (const auto& t : lib.items()) paths.push_back(t->get_path());
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (std::vector<std::string>{"/m/1.flac", "/m/3.flac", "/m/4.flac", "\\M\\2.FLAC"}));
        for (size_t i = 1; i < lib.items().size(); ++i)
            EXPECT_TRUE(std::less<const metadb_handle*>()(lib.items()[i - 1].get_ptr(), lib.items()[i].get_ptr()));

        // The fields it shows outlive the library while the track is held.
        lib.clear();
        EXPECT_EQ(meta(held.get_ptr(), "title"), "Peace");
        held.release();
        // Releasing the last outside reference brings the count one below where it stood while
        // held was held.
        EXPECT_EQ(LiveObject::count(), live - 1);
    }
    EXPECT_TRUE(reports.empty());
}

// One source naming a file twice gives one track with the fields of the later row, also when
// read back from its kept form (the rows differ in their fields, so the form keeps its
// values track by track).
TEST_F(LibraryTest, AFileNamedTwiceInOneSourceIsOneTrackWithItsLastRow) {
    TempFolder dir("twice");
    test::write_text(dir.path() / "c.tsv",
                     "path\tlength\tartist\ttitle\talbum\n/a.flac\t1\tOld\tFirst\tGone\n/b.flac\t2\tB\t\t\n"
                     "/A.FLAC\t3\tNew\t\t\n/c.flac\t4\tC\tSee\tAlbum\n");
    const auto fields = [](const Library& l) {
        std::vector<std::string> out;
        for (const auto& t : l.items()) {
            std::string line = t->get_path() + std::string("|") + std::to_string(t->get_length());
            for (const char* name : {"artist", "title", "album"}) {
                const char* v = t->get_meta(name);
                line += std::string("|") + (v ? v : "-");
            }
            out.push_back(line);
        }
        return out;
    };
    library.set_image_folder(dir.str("images"));
    // Three tracks from four rows: /A.FLAC names the same file as /a.flac.
    ASSERT_EQ(library.add_path(dir.str("c.tsv")), 3u);
    // The track stays where the file's first row put it but shows the later row: its spelling,
    // length 3, artist New, and no title or album since those cells are empty.
    const std::vector<std::string> expected{"/A.FLAC|3.000000|New|-|-", "/b.flac|2.000000|B|-|-",
                                            "/c.flac|4.000000|C|See|Album"};
    EXPECT_EQ(fields(library), expected);
    // A second library reads the kept form and must give the same values.
    Library again([](const std::string&) {});
    again.set_image_folder(dir.str("images"));
    ASSERT_EQ(again.add_path(dir.str("c.tsv")), 3u);
    EXPECT_EQ(fields(again), expected);
}

TEST_F(LibraryTest, FindAnswersTheLibrarysTrackForAFileInAnySpelling) {
    TempFolder dir("find");
    // An empty library finds nothing.
    EXPECT_EQ(library.find("C:\\Music\\a.flac"), nullptr);
    test::write_text(dir.path() / "c.tsv", "path\nC:\\Music\\Jazz\\a.flac\nC:/Music/Jazz/b.flac\n");
    library.add_path(dir.str("c.tsv"));
    const metadb_handle* a = find("a.flac");
    const metadb_handle* b = find("b.flac");
    ASSERT_TRUE(a && b);
    const struct {
        const char* path;
        const metadb_handle* track;
    } cases[] = {
        {"C:\\Music\\Jazz\\a.flac", a}, {"c:/music/jazz/A.FLAC", a}, {"C:\\MUSIC\\JAZZ\\B.flac", b},
        {"C:\\Music\\Jazz\\b.flac", b}, {"C:\\Music\\Jazz\\c.flac", nullptr}, {"C:\\Music\\Jazz\\a.fla", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(library.find(c.path), c.track) << c.path;
    library.clear();
    // After clear the same path finds nothing.
    EXPECT_EQ(library.find("C:\\Music\\Jazz\\a.flac"), nullptr);
}

// A folder rescanned keeps its tracks, which stay playable from the files read last.
TEST_F(LibraryTest, AFolderScannedAgainKeepsItsTracksPlayable) {
    TempFolder dir("rescan");
    WavSpec spec;
    spec.info = {{"INAM", "First"}};
    test::write_file(dir.path() / "a" / "one.wav", test::make_wav(spec, {0.5f, -0.5f}));
    test::write_file(dir.path() / "two.wav", test::make_wav(spec, {0.25f, 0.25f}));
    ASSERT_EQ(library.add_path(dir.str()), 2u);
    const metadb_handle* one = find("one.wav");
    spec.info = {{"INAM", "Second"}};
    // one.wav is rewritten with a new title and twice the samples before the rescan.
    test::write_file(dir.path() / "a" / "one.wav", test::make_wav(spec, {0.5f, -0.5f, 0.75f, 0.75f}));
    ASSERT_EQ(library.add_path(dir.str()), 2u);
    ASSERT_EQ(library.size(), 2u);
    // The rescan keeps the same track object, now with the new title, and open_audio reads the new
    // file's 4 samples.
    EXPECT_EQ(find("one.wav"), one);
    EXPECT_EQ(meta(one, "title"), "Second");
    auto audio = library.open_audio(one);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->frames() * audio->channels(), 4u);
    EXPECT_TRUE(reports.empty());
}

#ifndef _WIN32
// Makes `levels` folders of `name`, each inside the last, below `base`, without ever naming
// the whole path (which gets longer than the system takes); answers the deepest one's path.
std::string make_deep_folders(const std::string& base, const std::string& name, int levels) {
    // Each level is made and opened relative to the descriptor of the one above, so no call
    // receives the whole path; the loop stops at the first level that cannot be opened.
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    std::string path = base;
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        path += "/" + name;
    }
    if (fd >= 0) ::close(fd);
    return path;
}

// Removes what make_deep_folders() made, the deepest first.
void remove_deep_folders(const std::string& base, const std::string& name, int levels) {
    // fds[i] is the folder i levels below base, for i up to levels - 1; each removes its child
    // name, deepest first, since a folder must be empty before it can be removed.
    std::vector<int> fds{::open(base.c_str(), O_RDONLY | O_DIRECTORY)};
    for (int i = 1; i < levels && fds.back() >= 0; ++i) fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
    for (auto fd = fds.rbegin(); fd != fds.rend(); ++fd) {
        // A level that could not be opened is passed over.
        if (*fd < 0) continue;
        ::unlinkat(*fd, name.c_str(), AT_REMOVEDIR);
        ::close(*fd);
    }
}
#endif

// A folder that cannot be listed stops nothing but itself: it is named, and the files beside
// and after it load. On Windows a folder deeper than MAX_PATH lists like any other.
TEST_F(LibraryTest, AFolderThatCannotBeListedIsNamedAndTheScanGoesOn) {
    TempFolder dir("deep");
    const auto wav = test::make_wav(WavSpec{}, {0.5f, -0.5f});
    test::write_file(dir.path() / "a" / "1.wav", wav);
    test::write_file(dir.path() / "b" / "2.wav", wav);
    test::write_file(dir.path() / "c" / "3.wav", wav);
    test::write_file(dir.path() / "c" / "d" / "4.wav", wav);
    const std::string name(100, 'x');
#ifdef _WIN32
    // Three levels below b make a folder of more than 300 characters.
    std::string deep = dir.str("b");
    // Each level is made through to_long_fs_path, since the full path soon passes MAX_PATH.
    for (int i = 0; i < 3; ++i) {
        deep += "\\" + name;
        ASSERT_TRUE(CreateDirectoryW(to_long_fs_path(deep).c_str(), nullptr)) << deep;
    }
    ASSERT_GT(deep.size(), 300u);
    for (const char* file : {"5.wav", "6.wav"}) {
        std::ofstream out(to_long_fs_path(deep + "\\" + file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        ASSERT_TRUE(out.good());
    }
    // All 6 files load, the two in the deep folder included, with no report.
    EXPECT_EQ(library.add_path(dir.str()), 6u);
    EXPECT_NE(find(deep + "\\5.wav"), nullptr);
    const auto audio = library.open_audio(find(deep + "\\6.wav"));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->frames() * audio->channels(), 2u);
    EXPECT_TRUE(reports.empty()) << reports.front();
    // The tree is removed the same way it was made.
    const auto remove_deep = [&] {
        for (const char* file : {"5.wav", "6.wav"}) DeleteFileW(to_long_fs_path(deep + "\\" + file).c_str());
        for (int i = 0; i < 3; ++i) {
            RemoveDirectoryW(to_long_fs_path(deep).c_str());
            // Each step strips one name and its separator, going back up the way the loop above
            // went down.
            deep.resize(deep.size() - name.size() - 1);
        }
    };
    remove_deep();
#else
    // 45 levels of 101 characters (a separator and 100 x's) add 4545 characters below b, and the
    // assert below checks that this passes PATH_MAX.
    const std::string deep = make_deep_folders(dir.str("b"), name, 45);
    ASSERT_GT(deep.size(), size_t(PATH_MAX));
    // Only the 4 files outside the deep folders load, and one report is made.
    EXPECT_EQ(library.add_path(dir.str()), 4u);
    for (const char* file : {"1.wav", "2.wav", "3.wav", "4.wav"}) EXPECT_NE(find(file), nullptr) << file;
    ASSERT_EQ(reports.size(), 1u);
    // The first folder that cannot be listed is named, not the one the scan began with.
    const std::string& report = reports.front();
    EXPECT_EQ(report.rfind("Cannot scan \"" + dir.str("b"), 0), 0u) << report;
    // "Cannot scan \"" is 13 characters, so the closing quote found from index 13 on must lie past
    // the end of b's path: the folder named is deeper than b.
    EXPECT_GT(report.find('"', 13), dir.str("b").size() + 13);
    EXPECT_NE(report.find("too long"), std::string::npos) << report;
    remove_deep_folders(dir.str("b"), name, 45);
#endif
}

// The binary form of a catalogue kept in the image folder.
class LibraryImage : public LibraryTest {
protected:
    // dir is declared first so that catalogue and images can be built from it.
    TempFolder dir{"image"};
    std::string catalogue = dir.str("c.tsv");
    std::string images = dir.str("images");

    // Three rows in which only the artist text varies, so an artist of the same length gives a
    // file of the same size.
    void write_catalogue(const std::string& artist) {
        test::write_text(dir.path() / "c.tsv", "path\tlength\tfilesize\tartist\talbum\n/m/1.flac\t61.5\t1000\t" +
                                                   artist + "\tBlue\n/m/2.flac\t\t\t" + artist +
                                                   "\t\n/m/3.flac\t7\t3\t\tBlue\n");
    }
    // What each track of a library holds, in listing order.
    static std::vector<std::string> listing(const Library& l) {
        std::vector<std::string> out;
        for (const auto& t : l.items()) {
            const char* artist = t->get_meta("artist");
            const char* album = t->get_meta("album");
            out.push_back(std::string(t->get_path()) + "|" + std::to_string(t->get_length()) + "|" +
                          std::to_string(t->get_filestats().size) + "|" + (artist ? artist : "-") + "|" +
                          (album ? album : "-"));
        }
        return out;
    }
    // A fresh library over the same image folder, so its tracks come from the kept form or the
    // catalogue itself; its reports go to the shared vector.
    std::vector<std::string> load_again() {
        Library again([this](const std::string& line) { reports.push_back(line); });
        again.set_image_folder(images);
        EXPECT_EQ(again.add_path(catalogue), 3u);
        return listing(again);
    }
    static std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Answers the first entry of the image folder, so it stands for the form only while that is
    // the folder's one file; empty when the folder is empty.
    std::filesystem::path image_file() const {
        for (const auto& e : std::filesystem::directory_iterator(images)) return e.path();
        return {};
    }
};

TEST_F(LibraryImage, SecondLoadReadsTheKeptFormWhileTheSourceIsUnchanged) {
    write_catalogue("Miles");
    library.set_image_folder(images);
    ASSERT_EQ(library.add_path(catalogue), 3u);
    const auto first = listing(library);
    ASSERT_FALSE(image_file().empty()) << "the form is written after the parse";
    EXPECT_EQ(load_again(), first);

    // Same size and time, other text: only the kept form can still answer "Miles".
    const auto stamp = std::filesystem::last_write_time(catalogue);
    // "Bill!" has as many characters as "Miles", so once the time stamp is restored the catalogue
    // matches the form by size and time.
    write_catalogue("Bill!");
    std::filesystem::last_write_time(catalogue, stamp);
    EXPECT_EQ(load_again(), first);
    EXPECT_TRUE(reports.empty());
}

TEST_F(LibraryImage, ChangedSourceOrDamagedFormIsReadFromTheSourceAgain) {
    write_catalogue("Miles");
    library.set_image_folder(images);
    ASSERT_EQ(library.add_path(catalogue), 3u);

    write_catalogue("Bill Evans");  // another size
    auto got = load_again();
    ASSERT_EQ(got.size(), 3u);
    // The size change makes the second library parse the catalogue again.
    EXPECT_NE(got[0].find("Bill Evans"), std::string::npos);
    const auto fresh = got;

    // A byte flipped anywhere, or the form cut short, makes the form unusable.
    const auto path = image_file();
    const auto bytes = read_bytes(path);
    // XOR 0x20 flips one bit at byte 3, in the middle and at the last byte; each time the load
    // falls back to the catalogue and writes the form back byte for byte.
    for (size_t at : {size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(at);
        auto damaged = bytes;
        damaged[at] = uint8_t(damaged[at] ^ 0x20);
        test::write_file(path, damaged);
        EXPECT_EQ(load_again(), fresh);
        EXPECT_EQ(read_bytes(path), bytes) << "the form is written again";
    }
    // A form cut to a third of its bytes is refused the same way.
    test::write_file(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 3)));
    EXPECT_EQ(load_again(), fresh);
    EXPECT_TRUE(reports.empty());
}

TEST_F(LibraryImage, ALibraryReadingAFormKeepsItWhileTheSourceChangesAndIsReadAgain) {
    write_catalogue("Miles");
    library.set_image_folder(images);
    ASSERT_EQ(library.add_path(catalogue), 3u);
    Library held([this](const std::string& line) { reports.push_back(line); });
    held.set_image_folder(images);
    // held reads the form that library wrote.
    ASSERT_EQ(held.add_path(catalogue), 3u);
    const auto first = listing(held);

    // The source changes; the next load parses it and writes its form again (where the
    // system lets a file in use be replaced), while `held` still reads the one it loaded.
    write_catalogue("Bill Evans");
    const auto fresh = load_again();
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_NE(fresh[0].find("Bill Evans"), std::string::npos);
    // held keeps its tracks as loaded while the form it read from is replaced.
    EXPECT_EQ(listing(held), first);
    EXPECT_EQ(load_again(), fresh);
    held.clear();
    // After held lets go of its form, a new load still reads the newer form.
    EXPECT_EQ(load_again(), fresh);
    // Where a form in use cannot be replaced (Windows), the load that tried says so.
    for (const std::string& r : reports) EXPECT_EQ(r.rfind("Cannot keep the read form of ", 0), 0u) << r;
#ifndef _WIN32
    EXPECT_TRUE(reports.empty());
#endif
}

TEST_F(LibraryImage, TracksOfAKeptFormKeepTheirSourceOrderAndAccounting) {
    write_catalogue("Miles");
    library.set_image_folder(images);
    ASSERT_EQ(library.add_path(catalogue), 3u);
    Library again([](const std::string&) {});
    again.set_image_folder(images);
    ASSERT_EQ(again.add_path(catalogue), 3u);
    const long before = LiveObject::count();
    // Taking a reference to a track raises the count by one; releasing it below brings the count
    // back.
    service_ptr_t<metadb_handle> kept = again.items()[1].get_ptr();
    EXPECT_EQ(LiveObject::count(), before + 1);
    again.clear();
    EXPECT_STREQ(kept->get_path(), "/m/2.flac") << "a held track outlives its library";
    EXPECT_STREQ(kept->get_meta("artist"), "Miles") << "and so does the form its values are read from";
    kept.release();
    EXPECT_EQ(LiveObject::count(), before);
}

// The form only saves time at the next start: where it cannot be written, the catalogue still
// loads whole, one line says so, and no part of a form is left behind.
TEST_F(LibraryImage, AFormThatCannotBeKeptCostsOneLineAndNothingElse) {
    write_catalogue("Miles");
    library.set_image_folder(images);
    ASSERT_EQ(library.add_path(catalogue), 3u);
    const auto expected = listing(library);
    // The form's name is taken before the folder is removed, so a folder can be put in its place
    // below.
    const auto form_name = image_file().filename();
    library.clear();
    std::filesystem::remove_all(images);

    const struct {
        const char* what;
        std::function<void()> block;
    } cases[] = {
        {"the image folder is a file", [&] { test::write_text(to_fs_path(images), "x"); }},
        {"a folder holds the form's place", [&] { std::filesystem::create_directories(to_fs_path(images) / form_name); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // Each case starts with reports cleared, and images is removed at the end so the next case
        // starts from nothing.
        c.block();
        Library lib([this](const std::string& line) { reports.push_back(line); });
        lib.set_image_folder(images);
        EXPECT_EQ(lib.add_path(catalogue), 3u);
        EXPECT_EQ(listing(lib), expected);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].rfind("Cannot keep the read form of \"" + catalogue + "\": ", 0), 0u) << reports[0];
        // The single report is one line.
        EXPECT_EQ(reports[0].find('\n'), std::string::npos);
        std::error_code ec;
        // The error_code overload ends the listing instead of throwing when images is a file or
        // absent; no .part file may remain.
        for (const auto& e : std::filesystem::directory_iterator(images, ec))
            EXPECT_NE(e.path().extension(), ".part") << e.path();
        std::filesystem::remove_all(images);
    }
}

// Rows with the same fields keep their values field by field in the form, the texts grouped by
// the field that first uses them; every field reads back as it was parsed.
TEST_F(LibraryImage, RowsOfTheSameFieldsReadBackFieldByField) {
    // The second row's genre Jazz differs in case from the others' jazz, and no row has a date, so
    // each field must read back as its own text or as missing.
    test::write_text(dir.path() / "c.tsv",
                     "path\tlength\tfilesize\tartist\talbum\talbum artist\ttitle\tgenre\n"
                     "/m/1.flac\t61.5\t1000\tMiles\tBlue\tMiles\tSo What\tjazz\n"
                     "/m/2.flac\t7\t3\tBill\tBlue\tVarious\tPeace\tJazz\n"
                     "/m/3.flac\t0\t0\tMiles\tSketches\tMiles\tBlue\tjazz\n");
    const auto fields = [](const Library& l) {
        std::vector<std::string> out;
        for (const auto& t : l.items()) {
            std::string line = t->get_path() + std::string("|") + std::to_string(t->get_length()) + "|" +
                               std::to_string(t->get_filestats().size);
            for (const char* name : {"artist", "album", "album artist", "title", "genre", "date"}) {
                const char* v = t->get_meta(name);
                line += std::string("|") + (v ? v : "-");
            }
            out.push_back(line);
        }
        return out;
    };
    library.set_image_folder(images);
    ASSERT_EQ(library.add_path(catalogue), 3u);
    const auto first = fields(library);
    EXPECT_EQ(first[1], "/m/2.flac|7.000000|3|Bill|Blue|Various|Peace|Jazz|-");
    Library again([](const std::string&) {});
    again.set_image_folder(images);
    ASSERT_EQ(again.add_path(catalogue), 3u);
    // The form read by a second library gives the same fields.
    EXPECT_EQ(fields(again), first);
}

// A form whose checksum holds but whose offsets point outside their pools (made by hand, not
// by damage) still reads within its bytes: such a path reads empty, such a field missing and
// a length that is no length as 0.
TEST_F(LibraryImage, OffsetsOutsideTheirPoolsReadAsNothing) {
    write_catalogue("Miles");
    library.set_image_folder(images);
    ASSERT_EQ(library.add_path(catalogue), 3u);
    auto bytes = read_bytes(image_file());
    const size_t tracks = 3, end = bytes.size();
    const auto put = [&](size_t at, const auto& value) { std::memcpy(bytes.data() + at, &value, sizeof value); };
    // From the end: the columns (schema, path offset, length, size, first value index per
    // track), and before them the value table.
    const size_t columns = end - tracks * (4 + 4 + 8 + 8 + 4);
    put(columns + tracks * 4, uint32_t(0xFFFFFFF0));       // path offset of the first track
    // The schema and path columns take 12 bytes each for 3 tracks, so the lengths start at columns
    // + 24 and the second one 8 bytes further.
    put(columns + tracks * 8 + 8, std::nan(""));           // length of the second
    // The value indexes follow 12 + 12 + 24 + 24 = 72 bytes, tracks * 24; the second track's index
    // is 4 bytes in.
    put(columns + tracks * 24 + 4, uint32_t(0x7FFFFFF0));  // first value index of the second
    put(columns - 4, uint32_t(0xFFFFFFF0));                // the table's last value: the third's album
    const std::string_view body(reinterpret_cast<const char*>(bytes.data()) + TrackImage::header_bytes,
                                bytes.size() - TrackImage::header_bytes);
    // The checksum over everything after the header is recomputed and stored at byte 8, so the
    // form passes that check and only the offsets are wrong.
    put(8, TrackImage::checksum(body));

    // The stamp is rebuilt from the header: size at byte 16, modification time at 24, path byte
    // count at 32, and the path itself at the start of the body.
    SourceStamp stamp;
    std::memcpy(&stamp.size, bytes.data() + 16, 8);
    std::memcpy(&stamp.modified, bytes.data() + 24, 8);
    uint64_t path_bytes = 0;
    std::memcpy(&path_bytes, bytes.data() + 32, 8);
    stamp.path.assign(body.data(), size_t(path_bytes));
    // The bytes are passed both as a view and as shared ownership.
    auto owned = std::make_shared<std::vector<uint8_t>>(bytes);
    TrackStore* store =
        TrackImage::read(std::string_view(reinterpret_cast<const char*>(owned->data()), owned->size()), stamp, owned);
    ASSERT_NE(store, nullptr);
    // The first track's path offset lies outside its pool and reads empty, while its length still
    // reads 61.5.
    EXPECT_STREQ(store->track(0)->get_path(), "");
    EXPECT_STREQ(store->track(1)->get_path(), "/m/2.flac");
    // The NaN length reads as 0.
    EXPECT_EQ(store->track(1)->get_length(), 0.0);
    EXPECT_EQ(store->track(0)->get_length(), 61.5);
    EXPECT_STREQ(store->track(0)->get_meta("artist"), "Miles");
    // With its first value index out of range the second track has no fields; the third's album
    // value points outside and reads as missing.
    EXPECT_EQ(store->track(1)->get_meta("artist"), nullptr);
    EXPECT_EQ(store->track(2)->get_meta("album"), nullptr);
    EXPECT_STREQ(store->track(2)->get_path(), "/m/3.flac");
    store->give_up();
}

}  // namespace
}  // namespace orvex::core
