// orvex.exe with quenby's element plays a three-hour CD-quality WAV (1.9 GB, written at run
// time as a sparse file: a 440 Hz tone in its first seconds, a 1760 Hz one around 2:30:00,
// silence between): the view shows the first tone at the start and the second after a seek
// to 2:30:00, and nothing is reported about the file.
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "orvex/app/win_text.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

constexpr uint32_t rate = 44100;
constexpr uint64_t seconds = 3 * 3600;
constexpr uint64_t frame_bytes = 4;  // 16-bit stereo
constexpr uint64_t header_bytes = 44;

void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
}

// A tone of `frequency` Hz from `from` to `to` seconds into the file's data.
void write_tone(std::fstream& file, double frequency, uint64_t from, uint64_t to) {
    std::string bytes;
    bytes.reserve(size_t((to - from) * rate * frame_bytes));
    for (uint64_t i = from * rate; i < to * rate; ++i) {
        const auto v = uint16_t(int16_t(std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate))));
        for (int c = 0; c < 2; ++c) {
            bytes.push_back(char(v & 0xFF));
            bytes.push_back(char(v >> 8));
        }
    }
    file.seekp(std::streamoff(header_bytes + from * rate * frame_bytes));
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// False when the folder cannot hold the file.
bool write_long_wav(const std::string& path) {
    const uint64_t data = seconds * rate * frame_bytes;
    std::string header = "RIFF";
    put32(header, uint32_t(36 + data));
    header += "WAVEfmt ";
    put32(header, 16);
    put32(header, 1 | 2 << 16);  // PCM, two channels
    put32(header, rate);
    put32(header, uint32_t(rate * frame_bytes));
    put32(header, uint32_t(frame_bytes | 16 << 16));
    header += "data";
    put32(header, uint32_t(data));
    std::filesystem::path file(widen(path));
    std::ofstream(file, std::ios::binary).write(header.data(), std::streamsize(header.size()));
    std::error_code ec;
    std::filesystem::resize_file(file, header_bytes + data, ec);
    if (ec) return false;
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    write_tone(out, 440.0, 0, 20);
    write_tone(out, 1760.0, 9000 - 10, 9000 + 30);
    return out.good();
}

// Per column of a PNG, the pixels that differ from another picture of the same size.
std::vector<int> changed_columns(const std::string& path, const std::string& reference) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    std::vector<int> out;
    {
        Gdiplus::Bitmap image(widen(path).c_str()), base(widen(reference).c_str());
        if (image.GetLastStatus() == Gdiplus::Ok && base.GetLastStatus() == Gdiplus::Ok &&
            image.GetWidth() == base.GetWidth() && image.GetHeight() == base.GetHeight()) {
            out.assign(image.GetWidth(), 0);
            for (UINT x = 0; x < image.GetWidth(); ++x)
                for (UINT y = 0; y < image.GetHeight(); ++y) {
                    Gdiplus::Color a, b;
                    image.GetPixel(INT(x), INT(y), &a);
                    base.GetPixel(INT(x), INT(y), &b);
                    out[x] += a.GetValue() != b.GetValue();
                }
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return out;
}

int tallest(const std::vector<int>& columns) {
    return int(std::max_element(columns.begin(), columns.end()) - columns.begin());
}

TEST(LongTrack, AThreeHourWavShowsItsSpectrumAtTheStartAndAfterASeekToTwoAndAHalfHours) {
    TempFolder work;
    std::error_code ec;
    const auto space = std::filesystem::space(std::filesystem::path(widen(work.path())), ec);
    ASSERT_TRUE(!ec && space.available >= (uint64_t(5) << 29)) << "the temporary folder has no room for 2.5 GB";
    const std::string wav = work / "three hours.wav";
    ASSERT_TRUE(write_long_wav(wav));
    // The pictures stay where ORVEX_SCREENSHOT_DIR says, for a person to look at.
    const char* keep = std::getenv("ORVEX_SCREENSHOT_DIR");
    const std::string shots = keep ? keep : work.path();
    const std::string empty = shots + "\\long-empty.png", start = shots + "\\long-start.png",
                      later = shots + "\\long-2h30.png";
    write_text(work / "script.txt", "library add " + wav + "\n"
                                    "playlist new Long\n"
                                    "playlist add Long ALL\n"
                                    "window show 900 400\n"
                                    "wait 500\n"
                                    "screenshot " + empty + " element 1\n"
                                    "play Long 0\n"
                                    "wait 1500\n"
                                    "screenshot " + start + " element 1\n"
                                    "seek 9000\n"
                                    "wait 1500\n"
                                    "screenshot " + later + " element 1\n"
                                    "status\n");
    const RunResult r = run_orvex({"--profile", work / "profile", "--gui", "--script", work / "script.txt"});
    std::filesystem::remove(std::filesystem::path(widen(wav)));
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("Cannot decode"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Playing: three hours  150:0"), std::string::npos) << r.out;

    const std::vector<int> first = changed_columns(start, empty), second = changed_columns(later, empty);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Each tone raises a bar well above the empty view, two octaves (24 bars) apart.
    EXPECT_GT(first[size_t(tallest(first))], 40);
    EXPECT_GT(second[size_t(tallest(second))], 40);
    EXPECT_GT(tallest(second), tallest(first) + 10);
}

}  // namespace
}  // namespace orvex::app::test
