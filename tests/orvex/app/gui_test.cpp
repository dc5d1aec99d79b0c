// orvex.exe with its main window, driven by scripts (--gui), with the probe's UI element:
// the layout and its profile entry, the element's life and notifications, menus answered
// through `popup answer`, full screen, screenshots, and the commands' errors.
#include <gtest/gtest.h>

#include <windows.h>

#include <objidl.h>
#include <algorithm>
#include <cstdio>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "orvex/app/win_text.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

// Class GUIDs as the host prints them in layout lines. Scripts pass them to element commands, and
// tests compare whole printed lines against them.
constexpr const char* probe_element = "{3C0F5E21-7A4B-4D8E-9F12-6B3A8C5D7E90}";
constexpr const char* playlist_view = "{5B8E0F4A-2C71-4D93-8E26-A1F4C7D30B59}";

class Gui : public ::testing::Test {
protected:
    // Writes the script into the test's temporary folder and runs orvex.exe on it, with the
    // profile under that folder and components from the probe's folder. With gui false, --gui is
    // left out; GuiCommandsNeedGui uses that to see window commands refused.
    RunResult run_script(const std::string& script, bool gui = true) {
        write_text(work / "script.txt", script);
        std::vector<std::string> args{"--profile", profile(), "--components", probe_folder()};
        if (gui) args.push_back("--gui");
        args.insert(args.end(), {"--script", work / "script.txt"});
        return run_orvex(args);
    }
    // All run_script calls in one test share this profile, so a later run sees what an earlier one
    // stored.
    std::string profile() const { return work / "profile"; }
    std::string layout_path() const { return profile() + "\\config\\host-layout.bin"; }

    TempFolder work;
};

// Splits at '\n' only. A final newline adds no empty entry, because the loop stops once start
// reaches the end. An empty line in the middle is kept: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The first line that starts with `prefix`, or "".
[[maybe_unused]] std::string line_starting(const std::string& text, const std::string& prefix) {
    // rfind with position 0 matches only at the start, so this is a starts-with test.
    for (const std::string& line : lines_of(text))
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

TEST_F(Gui, TheDefaultLayoutPlacesThePlaylistViewBesideTheVisualisation) {
    // The layout gets the client area above the status bar; the playlist view 3/5 of it.
    RunResult r = run_script("window show 604 300\nlayout print\nstatus\nmenu run Probe UI/Log\n");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    int height = 0;
    char name[64];
    // %*[^}] skips the GUID without storing it, so only the height is read. It must be under 300
    // because the status bar takes part of the client area.
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "0 {%*[^}]} \"Playlist view\" 0 0 360 %d", &height), 1) << lines[0];
    EXPECT_GT(height, 250);
    EXPECT_LT(height, 300);
    // The exact line is then compared, GUID included, with the height just read filling in the one
    // varying value.
    EXPECT_EQ(lines[0], std::string("0 ") + playlist_view + " \"Playlist view\" 0 0 360 " + std::to_string(height));
    EXPECT_EQ(lines[1], std::string("1 ") + probe_element + " \"Probe element\" 364 0 604 " + std::to_string(height));
    EXPECT_EQ(lines[2], "Stopped");
    // Instantiated with its default configuration, given the host's font, told it shows.
    EXPECT_EQ(lines[3], "message box: Probe UI: instantiate ff00000000; font yes; visibility 1 1");
    (void)name;
    EXPECT_EQ(r.err, "");
}

TEST_F(Gui, AnElementLivesInTheLayoutAndHearsWhatHappens) {
    // The bytes after the GUID are the new instance's stored configuration; element config 2 must
    // print them back.
    const std::string deferred = std::string("element add ") + probe_element + " 00ff000001\n";
    RunResult r = run_script(
        "window show 600 300\n"
        "menu run Probe UI/Log\n"
        // A second instance with stored configuration that defers its release.
        + deferred +
        "element config 2\n"
        "element config 1\n"
        "layout print\n"
        // Its own menu outside editing mode; the choice changes its configuration.
        "popup answer Green\n"
        "element mouse 1 right 10 10\n"
        "element config 1\n"
        // Editing mode: the host's menu with the element's items from the host's first id.
        "editing on\n"
        "popup answer Probe B\n"
        "element mouse 1 right 10 10\n"
        "editing off\n"
        "element key 1 65\n"
        "element mouse 1 middle 3 4\n"
        "fonts changed\n"
        "window minimize\n"
        "window show\n"
        "element bump " + probe_element + "\n"
        "menu run Probe UI/Log\n"
        // Removed: the host releases it; the probe destroys its window from the task it posted,
        // which the runner drains after the command.
        "element remove 2\n"
        "menu run Probe UI/Log\n"
        "layout print\n");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    // element add prints the new index, 2, then each element config prints that element's bytes.
    // Entries 4 to 6 are the layout print and are not checked.
    const std::vector<std::string> expected_start{
        "message box: Probe UI: instantiate ff00000000; font yes; visibility 1 1",
        "2",
        "00ff000001",
        "ff00000000",
    };
    ASSERT_GE(lines.size(), 21u) << r.out;
    for (size_t i = 0; i < expected_start.size(); ++i) EXPECT_EQ(lines[i], expected_start[i]);
    // The element's own menu, printed when it pops up as id, text and flags. popup answer Green
    // picks id 2, so element 1's configuration afterwards reads 00ff000000 instead of ff00000000.
    EXPECT_EQ(lines[7], "1 Red");
    EXPECT_EQ(lines[8], "2 Green");
    EXPECT_EQ(lines[9], "0 ---- [separator]");
    EXPECT_EQ(lines[10], "3 Greyed [grey]");
    EXPECT_EQ(lines[11], "00ff000000");
    // In editing mode the host's menu comes up instead, with the element's items appended from id
    // 1000. Probe B, id 1001, reaches the element as its command 1, as the log line shows.
    EXPECT_EQ(lines[12], "0 &Add element [popup]");
    EXPECT_EQ(lines[13], "1 &Remove element");
    EXPECT_EQ(lines[14], "2 &Layout editing mode [checked]");
    EXPECT_EQ(lines[15], "0 ---- [separator]");
    EXPECT_EQ(lines[16], "1000 Probe A");
    EXPECT_EQ(lines[17], "1001 Probe B");
    EXPECT_EQ(lines[18], "true");
    // The log holds only what happened since the previous Log, so it does not repeat the first
    // instantiate. It starts with the added instance and then lists the notifications both
    // instances heard.
    EXPECT_EQ(lines[19],
              "message box: Probe UI: instantiate 00ff000001; font yes; own menu 2; context build 4; context command 1; "
              "key 65; middle 3 4; font changed yes; font changed yes; visibility 0 0; visibility 0 0; "
              "visibility 1 1; visibility 1 1; bumped");
    // Removal logs the deferred release, the release, the destruction of the window by the posted
    // task, and deletion, all within the run.
    EXPECT_EQ(lines[20], "message box: Probe UI: release deferred; release; destroy; deleted");
    // Two more layout lines follow, one for each element left after the removal.
    EXPECT_EQ(lines.size(), 23u) << r.out;
    // The host prints this only when objects outlive the run; none may.
    EXPECT_EQ(r.out.find("live objects left at exit"), std::string::npos);
}


TEST_F(Gui, TheLayoutComesBackWithItsConfigurationAndSizes) {
    // Element 1 is replaced by a probe configured 0000ff00 and resized to 250 x 200. The output is
    // the new index, then two layout lines.
    RunResult r = run_script(std::string("window show 700 300\n") + "element remove 1\n" + "element add " +
                             probe_element + " 0000ff00\n" + "element size 1 250 200\n" + "layout print\n");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> first = lines_of(r.out);
    ASSERT_EQ(first.size(), 3u) << r.out;
    EXPECT_NE(first[2].find("\"Probe element\""), std::string::npos);
    EXPECT_NE(first[2].find(" 200"), std::string::npos) << first[2];
    ASSERT_FALSE(read_bytes(layout_path()).empty());

    // Same profile: the same places, the element instantiated from its stored bytes.
    r = run_script("window show\nlayout print\nelement config 1\nmenu run Probe UI/Log\n");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> second = lines_of(r.out);
    ASSERT_EQ(second.size(), 4u) << r.out;
    EXPECT_EQ(second[0], first[1]);
    EXPECT_EQ(second[1], first[2]);
    EXPECT_EQ(second[2], "0000ff00");
    EXPECT_EQ(second[3], "message box: Probe UI: instantiate 0000ff00; font yes; visibility 1 1");
}

// Stored form: kind GUID, version 1, count, then GUID, width, size, bytes per element.
std::vector<uint8_t> layout_bytes(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& elements,
                                  uint32_t width = 200, const char* kind = "{8E3A51D2-6F0B-4C3E-9A71-2D5B4C8E1F03}",
                                  uint32_t count_override = ~0u) {
    // Builds the bytes the host reads from host-layout.bin, integers little-endian. First the kind
    // GUID, version 1 and the element count. Then, for each element, its GUID, width,
    // configuration size and configuration bytes.
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto id = [&](const std::string& text) {
        GUID g;
        // The GUID's 16 bytes are copied as they lie in memory.
        CLSIDFromString(widen(text).c_str(), &g);
        const auto* b = reinterpret_cast<const uint8_t*>(&g);
        out.insert(out.end(), b, b + 16);
    };
    id(kind);
    u32(1);
    // ~0u marks "no override", so the count normally matches the elements passed. An override lets
    // a test claim more elements than follow.
    u32(count_override != ~0u ? count_override : uint32_t(elements.size()));
    for (const auto& [element, config] : elements) {
        id(element);
        u32(width);
        u32(uint32_t(config.size()));
        out.insert(out.end(), config.begin(), config.end());
    }
    return out;
}

// A wide view is had whole (the test displays are 4096 x 2304); what no screen can hold ends
// the run with one line, instead of going on with another size.
TEST_F(Gui, ElementSizeIsHadWholeOrRefused) {
    // 3000 pixels fits on the 4096 x 2304 test display, so the element gets exactly 3000 x 200.
    RunResult r = run_script("window show\nelement size 1 3000 200\nlayout print\n");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    long left = 0, top = 0, right = 0, bottom = 0;
    // The quoted name may hold spaces, so the four numbers are read after its closing quote.
    const size_t name_end = lines[1].rfind('"');
    ASSERT_NE(name_end, std::string::npos) << lines[1];
    ASSERT_EQ(std::sscanf(lines[1].c_str() + name_end + 1, "%ld %ld %ld %ld", &left, &top, &right, &bottom), 4)
        << lines[1];
    EXPECT_EQ(right - left, 3000) << lines[1];
    EXPECT_EQ(bottom - top, 200) << lines[1];

    // 16000 fits no screen, so the run ends at that line with exit code 2. echo never is not
    // reached, so the refusal is the only output line.
    r = run_script("window show\nelement size 1 16000 200\necho never\n");
    EXPECT_EQ(r.exit_code, 2);
    const std::vector<std::string> refused = lines_of(r.out);
    ASSERT_EQ(refused.size(), 1u) << r.out;
    EXPECT_EQ(refused[0].rfind("line 2: element 1 cannot be 16000 x 200 on this screen: it is ", 0), 0u) << r.out;
}

TEST_F(Gui, AMissingElementKeepsItsPlaceAndItsConfiguration) {
    make_folder(profile());
    make_folder(profile() + "\\config");
    const char* missing = "{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}";
    // Two stored elements, each 200 wide: first a class that no loaded component provides, then
    // the probe configured 00 00 FF 00.
    const std::vector<uint8_t> stored = layout_bytes({{missing, {1, 2, 3}}, {probe_element, {0, 0, 0xFF, 0}}});
    write_bytes(layout_path(), stored);
    // 400 pixels less the 4-pixel gap leaves 396, shared equally between the equal stored widths.
    // That gives 198 each, so the placeholder spans 0..198 and the probe 202..400.
    RunResult r = run_script("window show 400 300\nlayout print\nelement config 0\n");
    // Exit code 2 because asking for a placeholder's configuration ends the run with an error.
    EXPECT_EQ(r.exit_code, 2);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind(std::string("0 ") + missing + " \"<missing>\" 0 0 198 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(std::string("1 ") + probe_element + " \"Probe element\" 202 0 400 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "line 3: element 0 is missing (a placeholder)");
    // Saved back as it was: the placeholder's bytes and the probe's unchanged configuration.
    EXPECT_EQ(read_bytes(layout_path()), layout_bytes({{missing, {1, 2, 3}}, {probe_element, {0, 0, 0xFF, 0}}}, 198));
}

TEST_F(Gui, ACorruptLayoutGivesTheDefaultAndKeepsTheRestOfTheProfile) {
    // The first run makes the probe store its configuration and records what the default layout
    // prints, for later comparison.
    RunResult first = run_script("menu run Probe/Bump\nwindow show 600 300\nlayout print\n");
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    const std::string probe_config = profile() + "\\config\\probe.dll.bin";
    const std::vector<uint8_t> component_stream = read_bytes(probe_config);
    ASSERT_FALSE(component_stream.empty());
    const std::vector<uint8_t> good = layout_bytes({{probe_element, {1, 2, 3, 4}}});
    // Each case damages a layout of one probe element. "header only" keeps 10 bytes, shorter than
    // the 16-byte kind GUID. 0xFFFFFFF0 is 4294967280, the width named in its reason.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 2), "truncated"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), "truncated"},
        {"unknown kind", layout_bytes({{probe_element, {}}}, 200, "{11111111-2222-3333-4444-555555555555}"),
         "unknown layout kind {11111111-2222-3333-4444-555555555555}"},
        {"huge count", layout_bytes({{probe_element, {}}}, 200, "{8E3A51D2-6F0B-4C3E-9A71-2D5B4C8E1F03}", 0x7FFFFFFF),
         "too many elements (2147483647)"},
        {"huge width", layout_bytes({{probe_element, {}}}, 0xFFFFFFF0), "element width out of range (4294967280)"},
        {"huge size", [&] {
             std::vector<uint8_t> b = layout_bytes({{probe_element, {}}});
             // With an empty configuration the last four bytes are the size field, little-endian.
             // Setting its top byte to 0x7F gives 0x7F000000, which is 2130706432 bytes.
             b[b.size() - 1] = 0x7F;  // the size field's last byte
             return b;
         }(),
         "element configuration too large (2130706432 bytes)"},
    };
    for (const Case& c : cases) {
        // A damaged layout does not end the run, so every case still expects exit code 0.
        write_bytes(layout_path(), c.bytes);
        RunResult r = run_script("window show 600 300\nlayout print\n");
        EXPECT_EQ(r.exit_code, 0) << c.name << r.out;
        // The damaged layout is kept aside, and the box that says so prints after the first
        // command; the run then goes on as with the default layout.
        const std::string told = "The stored file " + layout_path() + " could not be read whole (" + c.reason +
                                 "); it is kept as " + layout_path() + ".damaged-";
        // The message box is the first output line; everything after it must equal the first run's
        // output, that is, the default layout's.
        const size_t box_end = r.out.find('\n');
        ASSERT_NE(box_end, std::string::npos) << c.name << r.out;
        EXPECT_EQ(r.out.rfind("message box: Orvex: " + told, 0), 0u) << c.name << r.out;
        EXPECT_EQ(r.out.substr(box_end + 1), first.out) << c.name;
        // stderr starts with the reason the layout was refused, followed by the same text the box
        // shows.
        EXPECT_EQ(r.err.rfind(std::string("the stored layout cannot be used (") + c.reason +
                                  "); the default layout is used\n" + told,
                              0),
                  0u)
            << c.name << r.err;
        // The kept copy's path runs in stderr up to the next comma. The copy must hold the damaged
        // bytes exactly, and the probe's own configuration file must be unchanged.
        const size_t copy_at = r.err.find(layout_path() + ".damaged-");
        ASSERT_NE(copy_at, std::string::npos) << c.name;
        const std::string copy = r.err.substr(copy_at, r.err.find(',', copy_at) - copy_at);
        EXPECT_EQ(read_bytes(copy), c.bytes) << c.name << " " << copy;
        EXPECT_EQ(read_bytes(probe_config), component_stream) << c.name;
        EXPECT_EQ(r.out.find("live objects left"), std::string::npos) << c.name;
    }
}

// Decodes a PNG with GDI+; pixels as 0xRRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Pixels are row-major: pixel (x, y) sits at y * width + x. Callers keep x below width and y
    // below height.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture decode_png(const std::string& path) {
    // GDI+ is started and shut down around every decode.
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    Picture picture;
    {
        Gdiplus::Bitmap image(widen(path).c_str());
        // A file that cannot be opened, or is not a PNG, leaves the picture 0 x 0, so the callers'
        // size assertions fail.
        if (image.GetLastStatus() == Gdiplus::Ok) {
            GUID format;
            image.GetRawFormat(&format);
            if (format == Gdiplus::ImageFormatPNG) {
                picture.width = int(image.GetWidth());
                picture.height = int(image.GetHeight());
                for (int y = 0; y < picture.height; ++y)
                    for (int x = 0; x < picture.width; ++x) {
                        Gdiplus::Color c;
                        image.GetPixel(x, y, &c);
                        // Alpha is dropped and red sits in bits 16..23, so pure red is 0xFF0000.
                        picture.pixels.push_back(uint32_t(c.GetR()) << 16 | uint32_t(c.GetG()) << 8 | c.GetB());
                    }
            }
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return picture;
}

TEST_F(Gui, ScreenshotsAreTheClientAreaAsPng) {
    const std::string main_png = work / "main.png", element_png = work / "element.png", full_png = work / "full.png";
    RunResult r = run_script("window show 500 260\n"
                             "element size 1 200 120\n"
                             "layout print\n"
                             "screenshot " + main_png + "\n"
                             "screenshot " + element_png + " element 1\n"
                             "element mouse 1 left-double 5 5\n"
                             "dialogs\n"
                             "screenshot " + full_png + " dialog \"Probe element\"\n"
                             "layout print\n"
                             "element mouse 1 left-double 5 5\n"
                             "wait 50\n"
                             "dialogs\n"
                             "menu run Probe UI/Log\n");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    // The eight lines are: two layout lines, two dialogs lines (the full-screen window, then the
    // main window), two layout lines, one dialogs line, then the log.
    ASSERT_EQ(lines.size(), 8u) << r.out;
    // The probe's place in main-window coordinates.
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "1 {%*[^}]} \"Probe element\" %d %d %d %d", &left, &top, &right, &bottom), 4)
        << lines[1];
    EXPECT_EQ(right - left, 200);
    EXPECT_EQ(bottom - top, 120);

    const Picture main = decode_png(main_png);
    // The main screenshot is as wide as the probe's right edge, because the layout fills the
    // client width.
    ASSERT_EQ(main.width, right + 0) << "the layout ends at the client's right edge";
    ASSERT_GT(main.height, bottom);
    // Left half red, right half blue, at their centres; the playlist view is neither.
    EXPECT_EQ(main.at(left + 50, 60), 0xFF0000u);
    EXPECT_EQ(main.at(right - 50, 60), 0x0000FFu);
    // A point near the bottom left, inside the playlist view.
    EXPECT_NE(main.at(10, bottom - 10), 0xFF0000u);

    const Picture element = decode_png(element_png);
    ASSERT_EQ(element.width, 200);
    ASSERT_EQ(element.height, 120);
    // In the element's own 200 x 120 shot, columns 0..99 are red and 100..199 are blue, checked at
    // the corners of each half.
    EXPECT_EQ(element.at(0, 0), 0xFF0000u);
    EXPECT_EQ(element.at(99, 119), 0xFF0000u);
    EXPECT_EQ(element.at(100, 0), 0x0000FFu);
    EXPECT_EQ(element.at(199, 119), 0x0000FFu);

    // Full screen: a top-level window of the monitor's size with a new instance.
    const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
    // The full-screen window is listed at the primary screen's size. The main window is still
    // listed, starting with its client width.
    EXPECT_EQ(lines[2], "\"Probe element\" OrvexFullScreen " + std::to_string(screen_width) + " " +
                            std::to_string(screen_height));
    EXPECT_EQ(lines[3].rfind("\"Orvex\" OrvexMainWindow " + std::to_string(right) + " ", 0), 0u) << lines[3];
    const Picture full = decode_png(full_png);
    ASSERT_EQ(full.width, screen_width);
    ASSERT_EQ(full.height, screen_height);
    EXPECT_EQ(full.at(100, 500), 0xFF0000u);
    EXPECT_EQ(full.at(screen_width - 120, 500), 0x0000FFu);
    // After leaving full screen, the layout and the window list are as they were before.
    EXPECT_EQ(lines[4], lines[0]);
    EXPECT_EQ(lines[5], lines[1]);
    EXPECT_EQ(lines[6], lines[3]);
    // A second instance serves full screen. It is released, destroyed and deleted when full screen
    // ends, and then the first instance hears visibility 1 1 again.
    EXPECT_EQ(lines[7],
              "message box: Probe UI: instantiate ff00000000; font yes; visibility 1 1; left 5 5; left double 5 5; "
              "full screen; instantiate ff00000000; font yes; visibility 0 0; left 5 5; left double 5 5; full screen; "
              "release; destroy; deleted; visibility 1 1");
}

// The probe panel's entries of a "Probe UI" log line, one per element.
std::vector<std::string> panel_entries(const std::string& out) {
    // Only log lines printed by the probe UI are read.
    const std::string head = "message box: Probe UI: ";
    std::vector<std::string> entries;
    for (const std::string& line : lines_of(out)) {
        if (line.rfind(head, 0) != 0) continue;
        // Entries are split at "; ". start moves two past each separator, so after the last entry
        // it passes the end of the line and the loop stops.
        for (size_t start = head.size(); start <= line.size();) {
            size_t end = line.find("; ", start);
            if (end == std::string::npos) end = line.size();
            const std::string entry = line.substr(start, end - start);
            if (entry.rfind("panel ", 0) == 0) entries.push_back(entry);
            start = end + 2;
        }
    }
    return entries;
}

// The face of the system's message font, which the host's panel font service answers.
std::string message_font_face() {
    // cbSize must be set before SPI_GETNONCLIENTMETRICS fills the structure.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return narrow(metrics.lfMessageFont.lfFaceName);
}

TEST_F(Gui, TheProbePanelIsPlacedConfiguredRestoredAndFollowsTheFontService) {
    const std::string panel = "{6A1D3E85-92B4-4C7F-8E05-D3B9A2F41C68}";
    // The entry a panel logs when it takes the host's font. The face is the system message font's,
    // so the expected text follows the machine the test runs on.
    const std::string host_font = "panel font host " + message_font_face();
    const std::string shot = work / "panel.png";
    // Without and with stored configuration; its menu; the host's fonts changing.
    RunResult first = run_script(
        "window show 400 200\n"
        "panel add " +
        panel +
        "\n"
        "panel add " +
        panel +
        " 0000ff00\n"
        "panel config 0\n"
        "panel config 1\n"
        "panel menu 1\n"
        "panel run 1 0\n"
        "fonts changed\n"
        "wait 100\n"
        "screenshot " +
        shot +
        " panel 1\n"
        "menu run Probe UI/Log\n");
    // panel add prints the indexes 0 and 1, panel config prints each panel's bytes, and panel menu
    // prints one line per command.
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    const std::vector<std::string> lines = lines_of(first.out);
    ASSERT_GE(lines.size(), 5u) << first.out;
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[1], "1");
    // The first panel had no configuration given, so it reports its own default; the second
    // reports the bytes given at add.
    EXPECT_EQ(lines[2], "00800000");  // the panel's own default
    EXPECT_EQ(lines[3], "0000ff00");
    EXPECT_EQ(lines[4], "0 command \"Probe panel command\"");
    EXPECT_EQ(panel_entries(first.out),
              (std::vector<std::string>{"panel create 00800000", host_font, "panel config 0000ff00",
                                        "panel create 0000ff00", host_font, "panel command", "panel fonts changed 3",
                                        host_font, "panel fonts changed 3", host_font}));
    const Picture picture = decode_png(shot);
    ASSERT_GT(picture.width, 20) << "no picture of the panel";
    // The bytes 00 00 ff of 0000ff00 make pure blue, found at (2, 2).
    EXPECT_EQ(picture.at(2, 2), 0x0000FFu);  // blue: bytes 00 00 ff of its configuration

    // The next run places both again from the profile, each with its configuration; a panel
    // removed is destroyed and stays away.
    RunResult second = run_script("panel config 0\npanel config 1\npanel remove 0\nmenu run Probe UI/Log\n");
    ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
    EXPECT_EQ(lines_of(second.out)[0], "00800000");
    EXPECT_EQ(lines_of(second.out)[1], "0000ff00");
    // A panel that has configuration receives it before it is created, while one without is
    // created with its default. In this run both come from the profile. After panel 0 is removed,
    // the remaining panel becomes index 0.
    EXPECT_EQ(panel_entries(second.out),
              (std::vector<std::string>{"panel config 00800000", "panel create 00800000", host_font,
                                        "panel config 0000ff00", "panel create 0000ff00", host_font, "panel destroy"}));

    // The font service turned off in the profile: the panel uses its own font and hears no
    // font changes.
    write_bytes(profile() + "\\config\\host-panel-fonts.bin", {0});
    RunResult third = run_script("panel config 0\nfonts changed\nmenu run Probe UI/Log\n");
    ASSERT_EQ(third.exit_code, 0) << third.out << third.err;
    // Panel 0 is now the former panel 1, so its configuration reads 0000ff00.
    EXPECT_EQ(lines_of(third.out)[0], "0000ff00");
    EXPECT_EQ(panel_entries(third.out),
              (std::vector<std::string>{"panel config 0000ff00", "panel create 0000ff00", "panel font own"}));
}

TEST_F(Gui, PlaybackFollowsRealTimeInTheStatusBar) {
    const std::string lib = work / "lib";
    make_folder(lib);
    // A five-second WAV with artist and title tags, which the status line shows as "Alpha - One".
    write_wav(lib + "\\a.wav", 5, {{"IART", "Alpha"}, {"INAM", "One"}});
    RunResult r = run_script("library add " + lib +
                             "\n"
                             "playlist new Mix\n"
                             "playlist add Mix ALL\n"
                             "status\n"
                             "play Mix 0\n"
                             "status\n"
                             "wait 1300\n"
                             "status\n"
                             "pause\n"
                             "status\n"
                             "seek 3.5\n"
                             "status\n"
                             "stop\n"
                             "status\n");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    // Eight lines: the library and playlist commands print two, then the six status lines from
    // index 2.
    ASSERT_EQ(lines.size(), 8u) << r.out;
    EXPECT_EQ(lines[2], "Stopped");
    // Right after play, the clock reads 0:00 of 0:05.
    EXPECT_EQ(lines[3], "Playing: Alpha - One  0:00 / 0:05");
    // No `advance`: only real time moved the clock, by at least the 1.3 s waited.
    EXPECT_EQ(lines[4].rfind("Playing: Alpha - One  0:0", 0), 0u) << lines[4];
    EXPECT_EQ(lines[4].find("0:00 /"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5].rfind("Paused: Alpha - One  0:0", 0), 0u) << lines[5];
    // What the bar shows, at once after each change, with no timer running while paused or stopped.
    EXPECT_EQ(lines[6], "Paused: Alpha - One  0:03 / 0:05");
    EXPECT_EQ(lines[7], "Stopped");
}

TEST_F(Gui, GuiCommandsNeedGui) {
    for (const char* command : {"window show", "wait 10", "layout print", "element remove 0", "editing on",
                                "fonts changed", "popup answer x", "dialogs", "dialog \"x\" click 1", "screenshot a.png"}) {
        RunResult r = run_script(std::string("echo ok\n") + command + "\n", false);
        // The verb is the text before the first space, so "popup answer x" gives "popup". A
        // command with no space is taken whole.
        const std::string verb = std::string(command).substr(0, std::string(command).find(' '));
        EXPECT_EQ(r.out, "ok\nline 2: " + verb + " needs --gui\n") << command;
        EXPECT_EQ(r.exit_code, 2) << command;
    }
}

TEST_F(Gui, BadArgumentsEndTheRun) {
    struct Case {
        const char* script;
        const char* last;
    } cases[] = {
        {"element config 7\n", "line 1: no element 7"},
        {"window show 0 10\n", "line 1: not a valid width: 0"},
        {"element add {nope}\n", "line 1: not a GUID: {nope}"},
        {"element add {0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}\n", "line 1: no element {0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}"},
        {"element mouse 1 wiggle 1 1\n", "line 1: unknown mouse action: wiggle"},
        {"dialog \"Nope\" click 1\n", "line 1: no window \"Nope\""},
        {"screenshot x.png main\n", "line 1: screenshot: the window is not shown"},
        {"editing maybe\n", "line 1: editing is on or off, not maybe"},
        {"wait until\n", "line 1: missing milliseconds"},
        {"wait until soon\n", "line 1: not a valid number of milliseconds: soon"},
        {"window show\ndialog \"Orvex\" click 12345\n", "line 2: no control 12345 in \"Orvex\""},
        // An item the menu does not have: the menu is cancelled and the run ends.
        {"popup answer Blue\nwindow show\nelement mouse 1 right 5 5\necho never\n", "error: no pop-up menu item: Blue"},
        // A failing command inside a menu's modal loop still ends the run.
        {"window show\nelement mouse 1 right 5 5\nbogus\necho never\n", "line 3: unknown command: bogus"},
    };
    // Only the last output line and exit code 2 are checked. The menu case has no line number
    // because its error comes when the menu opens, not when a line is read.
    for (const Case& c : cases) {
        RunResult r = run_script(c.script);
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_FALSE(lines.empty()) << c.script;
        EXPECT_EQ(lines.back(), c.last) << c.script << r.out;
        EXPECT_EQ(r.exit_code, 2) << c.script;
    }
}

// The probe's modal dialog (probe_ui_api.h), opened from the menu; the script goes on in it.
constexpr const char* open_probe_dialog = "window show 400 300\nmenu run Probe UI/Dialog\n";

TEST_F(Gui, ACommandThatOpensAModalDialogReturnsOnceItIsUp) {
    // No waits: each command that opens a dialog lets the script go on once it is shown.
    RunResult r = run_script(std::string(open_probe_dialog) +
                             "dialog \"Probe dialog\" click 100\n"
                             "dialog \"Probe dialog\" click 108\n"
                             "dialog \"Probe nested\" click 100\n"
                             // Its owner is disabled while it is open, for the script as for a person.
                             "dialog \"Probe dialog\" click 100\n"
                             "dialog \"Probe dialog\" key esc\n"
                             "element mouse 1 left 5 5\n"
                             "element key 1 65\n"
                             "dialog \"Probe nested\" key esc\n"
                             "dialog \"Probe dialog\" click 1\n"
                             "dialogs\n"
                             "element mouse 1 left 6 6\n"
                             "menu run Probe UI/Log\n");
    // Click 100 reports itself and 108 opens the nested dialog. Commands to the disabled owner,
    // and mouse and key input to the element in the disabled main window, each print one "is
    // disabled" line. Click 1 closes the dialog; after that, dialogs lists only the main window
    // and the element hears left 6 6 but never 5 5.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 8u) << r.out;
    EXPECT_EQ(lines[0], "message box: Probe dialog: click 100");
    EXPECT_EQ(lines[1], "message box: Probe nested: click 100");
    EXPECT_EQ(lines[2], "\"Probe dialog\" is disabled");
    EXPECT_EQ(lines[3], "\"Probe dialog\" is disabled");
    // The main window owns the probe's dialog: the element cannot be reached either.
    EXPECT_EQ(lines[4], "\"Orvex\" is disabled");
    EXPECT_EQ(lines[5], "\"Orvex\" is disabled");
    EXPECT_EQ(lines[6].rfind("\"Orvex\" OrvexMainWindow ", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7], "message box: Probe UI: instantiate ff00000000; font yes; visibility 1 1; left 6 6");
}

TEST_F(Gui, AModalLoopThatShowsNothingHoldsTheScriptForABoundedTime) {
    // The quiet loop runs for 6 s; after 5 s the script goes on inside it with one line.
    RunResult r = run_script(std::string(open_probe_dialog) +
                             "dialog \"Probe dialog\" click 111\n"
                             "echo inside the loop\n"
                             "wait 3000\n"
                             "dialog \"Probe dialog\" click 1\n"
                             "echo after\n");
    // The loop shows no dialog, so after 5000 ms the runner prints its line and goes on. The 5 s
    // plus the 3000 ms wait passes the loop's 6 s, so its closing message box comes before the
    // click that closes the dialog.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out,
              "no dialog came up within 5000 ms\n"
              "inside the loop\n"
              "message box: Probe dialog: quiet loop over\n"
              "after\n");
}

TEST_F(Gui, ControlsAPersonCannotUseAreRefusedWithOneLine) {
    // Each refusal is one line; nothing reaches the dialog and the script goes on.
    RunResult r = run_script(std::string(open_probe_dialog) +
                             "dialog \"Probe dialog\" click 101\n"
                             "dialog \"Probe dialog\" click 102\n"
                             "dialog \"Probe dialog\" text 104 typed\n"
                             "dialog \"Probe dialog\" text 105 typed\n"
                             "dialog \"Probe dialog\" select 106 two\n"
                             "dialog \"Probe dialog\" spin 107 up\n"
                             "dialog \"Probe dialog\" text 104\n"
                             "dialog \"Probe dialog\" state 101\n"
                             "dialog \"Probe dialog\" items 106\n"
                             "dialog \"Probe dialog\" click 100\n"
                             "dialog \"Probe dialog\" click 1\n");
    // Reading commands still work on disabled controls. text 104 prints its content and state
    // prints state and caption. items prints one line per item. The final click 100 shows the
    // dialog was unaffected by the refusals.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out,
              "101 is disabled\n"
              "102 is hidden\n"
              "104 is read-only\n"
              "105 is disabled\n"
              "106 is disabled\n"
              "107 is disabled\n"
              "fixed\n"
              "disabled unchecked Disabled\n"
              "one\ntwo\n"
              "message box: Probe dialog: click 100\n");
}

TEST_F(Gui, TextIsTypedAsWritten) {
    RunResult r = run_script(std::string(open_probe_dialog) +
                             "dialog \"Probe dialog\" text 103  two  words \t\n"
                             "dialog \"Probe dialog\" text 103 \"  padded  \"\n"
                             "dialog \"Probe dialog\" text 103 \" \"\n"
                             "dialog \"Probe dialog\" text 103 \"say \\\"hi\\\" \\\\ there\"\n"
                             "dialog \"Probe dialog\" text 103 \"\"\n"
                             "dialog \"Probe dialog\" text 103\n"
                             "dialog \"Probe dialog\" text 103 \"quoted\" and more\n"
                             "echo never\n");
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_EQ(r.out,
              "message box: Probe dialog: text 103 [two  words]\n"
              "message box: Probe dialog: text 103 [  padded  ]\n"
              "message box: Probe dialog: text 103 [ ]\n"
              "message box: Probe dialog: text 103 [say \"hi\" \\ there]\n"
              "message box: Probe dialog: text 103 []\n"
              "\n"
              "line 9: unexpected argument: and more\n");
}

int CALLBACK keep_first_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    // param carries the caller's string to fill, passed through the enumeration as an LPARAM.
    auto* face = reinterpret_cast<std::wstring*>(param);
    // Returning 1 continues the enumeration; returning 0 after storing the first face that does
    // not start with '@' stops it.
    if (font->lfFaceName[0] == L'@') return 1;  // vertical variants
    *face = font->lfFaceName;
    return 0;
}

// A face the font picker would list here (which faces there are depends on the system).
std::string an_installed_face() {
    // DEFAULT_CHARSET with an empty face name asks for every family. The face stays empty if none
    // is found, which the test asserts against.
    LOGFONTW any{};
    any.lfCharSet = DEFAULT_CHARSET;
    std::wstring face;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &any, keep_first_face, reinterpret_cast<LPARAM>(&face), 0);
    ReleaseDC(nullptr, screen);
    return narrow(face);
}

TEST_F(Gui, PickersAnswerFromTheScriptAndPrintLikeMessageBoxes) {
    const std::string face = an_installed_face();
    ASSERT_FALSE(face.empty());
    // Answers are queued and used in order. The first colour picker gets 112233 and the second is
    // cancelled. The third click finds nothing queued. The font answers work the same way.
    RunResult r = run_script("seam answer-colour 112233\n"
                             "seam answer-colour -\n"
                             "seam answer-font \"" + face + "\" -20\n"
                             "seam answer-font -\n" +
                             open_probe_dialog +
                             "dialog \"Probe dialog\" click 109\n"
                             "dialog \"Probe dialog\" click 109\n"
                             "dialog \"Probe dialog\" click 109\n"
                             "dialog \"Probe dialog\" click 110\n"
                             "dialog \"Probe dialog\" click 110\n"
                             "dialog \"Probe dialog\" click 1\n");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // The colour picker opens at FF8040, then at the last chosen 112233. The font picker opens at
    // Tahoma -11 both times, even after a face was picked.
    EXPECT_EQ(r.out,
              "colour picker: FF8040 -> 112233\n"
              "message box: Probe dialog: colour 112233\n"
              "colour picker: 112233 -> cancelled\n"
              "message box: Probe dialog: colour cancelled\n"
              // Nothing scripted left: cancelled, as the seam answers.
              "colour picker: 112233 -> cancelled\n"
              "message box: Probe dialog: colour cancelled\n"
              "font picker: Tahoma -11 -> " + face + " -20\n"
              "message box: Probe dialog: font " + face + " -20 weight 400\n"
              "font picker: Tahoma -11 -> cancelled\n"
              "message box: Probe dialog: font cancelled\n");
}

TEST_F(Gui, AScriptEndingInsideAMenuEndsTheRun) {
    // The menu opened by the right click is still up when the script runs out. echo runs inside
    // its loop, and the run still ends with exit code 0.
    RunResult r = run_script("window show\nelement mouse 1 right 5 5\necho inside\n");
    EXPECT_EQ(r.out, "inside\n");
    EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace orvex::app::test
