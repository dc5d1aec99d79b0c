/*
 * Tests the local filesystem service: which paths it claims, how the read, write-new and
 * write-existing modes open files, and the exact error messages. Each test gets its own temp
 * folder from the fixture. Files are opened through a helper that calls fs->open with abort_never.
 * error_of turns an exception_io into its message text so the tests can compare error wording
 * directly.
 */
#include <gtest/gtest.h>

#include "orvex/core/local_filesystem.h"
#include "wav_fixture.h"

namespace orvex::core {
namespace {

class LocalFilesystemTest : public ::testing::Test {
protected:
    test::TempFolder dir{"fs"};
    service_ptr_t<LocalFilesystem> fs = make_service<LocalFilesystem>();
    // Returns the opened file. open throws on failure, so callers that expect success need no
    // check.
    service_ptr_t<file> open(const std::string& path, uint32_t mode) {
        service_ptr_t<file> f;
        fs->open(f, path.c_str(), mode, abort_never());
        return f;
    }
    // Returns the what() text of the exception_io thrown by the open, or "no error" if it
    // succeeds. Any other exception type propagates to the test.
    std::string error_of(const std::string& path, uint32_t mode) {
        try {
            open(path, mode);
        } catch (const exception_io& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(LocalFilesystemTest, OwnsPlainPathsOnly) {
    struct Case {
        const char* path;
        bool ours;
    };
    const Case cases[] = {{"/tmp/a.cfg", true},   {"relative/a.cfg", true}, {"a.cfg", true},
                          {"C:\\x\\a.cfg", true}, {"C:/x/a.cfg", true},     {"http://host/a.cfg", false},
                          {"xyz://a", false},     {"file://a", false},      {"", false}};
    for (const auto& c : cases) EXPECT_EQ(fs->is_our_path(c.path), c.ours) << c.path;
    EXPECT_FALSE(fs->is_our_path(nullptr));
}

TEST_F(LocalFilesystemTest, WriteNewThenReadBack) {
    std::string path = dir.str("out.cfg");
    {
        // The inner scope releases the writer before the file is reopened for reading.
        auto f = open(path, filesystem::open_mode_write_new);
        f->write_lendian<uint32_t>(0x01020304, abort_never());
        f->write("abc", 3, abort_never());
        // 4 bytes of the little-endian uint32 plus 3 bytes of text gives 7.
        EXPECT_EQ(f->get_size(abort_never()), 7u);
    }
    auto r = open(path, filesystem::open_mode_read);
    EXPECT_EQ(r->get_size(abort_never()), 7u);
    EXPECT_EQ(r->read_lendian<uint32_t>(abort_never()), 0x01020304u);
    char buf[10] = {};
    // Asking for 10 bytes when only 3 remain returns the short count rather than failing. The next
    // read at the end returns 0, while read_exact of even one byte throws exception_io_data.
    EXPECT_EQ(r->read(buf, sizeof buf, abort_never()), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(r->read(buf, sizeof buf, abort_never()), 0u);
    EXPECT_THROW(r->read_exact(buf, 1, abort_never()), exception_io_data);
    // A file opened for reading rejects writes.
    EXPECT_THROW(r->write("x", 1, abort_never()), exception_io);
}

TEST_F(LocalFilesystemTest, WriteNewTruncatesAndWriteExistingKeepsTheRest) {
    std::string path = dir.str("f.bin");
    test::write_text(dir.path() / "f.bin", "0123456789");
    // write_existing overwrites from offset 0 without truncating, so "ab" replaces "01" and the
    // size stays 10.
    open(path, filesystem::open_mode_write_existing)->write("ab", 2, abort_never());
    auto r = open(path, filesystem::open_mode_read);
    EXPECT_EQ(r->get_size(abort_never()), 10u);
    char buf[11] = {};
    r->read(buf, 10, abort_never());
    EXPECT_STREQ(buf, "ab23456789");
    // Opening with write_new alone, without writing anything, leaves the file empty.
    open(path, filesystem::open_mode_write_new);
    EXPECT_EQ(open(path, filesystem::open_mode_read)->get_size(abort_never()), 0u);
}

TEST_F(LocalFilesystemTest, ErrorsNameTheFile) {
    std::string missing = dir.str("missing.cfg");
    EXPECT_EQ(error_of(missing, filesystem::open_mode_read), "File not found: \"" + missing + "\"");
    EXPECT_EQ(error_of(missing, filesystem::open_mode_write_existing), "File not found: \"" + missing + "\"");
    EXPECT_THROW(open(missing, filesystem::open_mode_read), exception_io_not_found);
    // dir.str() with no argument names the temp folder itself.
    EXPECT_EQ(error_of(dir.str(), filesystem::open_mode_read), "\"" + dir.str() + "\" is a folder, not a file");
    EXPECT_EQ(error_of(dir.str("no/such/folder/x.cfg"), filesystem::open_mode_write_new),
              "Cannot open \"" + dir.str("no/such/folder/x.cfg") + "\" for writing");
    // Mode 7 matches none of the named modes, so the open is refused and the number appears in the
    // message.
    EXPECT_EQ(error_of(missing, 7), "Unsupported open mode 7 for \"" + missing + "\"");
    EXPECT_EQ(error_of("xyz://a", 0), "Not a local file path: \"xyz://a\"");
}

TEST_F(LocalFilesystemTest, Utf8NamesWork) {
    // These bytes are the UTF-8 form of the u8 literal checked below. Finding the file through
    // std::filesystem with that u8string shows the path bytes were taken as UTF-8.
    std::string path = dir.str("\xC3\xA9t\xC3\xA9.cfg");
    open(path, filesystem::open_mode_write_new)->write("x", 1, abort_never());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / std::u8string(u8"\u00e9t\u00e9.cfg")));
    EXPECT_EQ(open(path, filesystem::open_mode_read)->get_size(abort_never()), 1u);
}

}  // namespace
}  // namespace orvex::core
