// The stored layout and window placement: round trips, and every way stored bytes can be
// wrong is refused with its reason and leaves the target untouched.
#include <gtest/gtest.h>

#include "orvex/core/layout_data.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/modeless_dialogs.h"

namespace orvex::core {
namespace {

constexpr guid element_a = make_guid("{3C0F5E21-7A4B-4D8E-9F12-6B3A8C5D7E90}");
constexpr guid element_b = make_guid("{5B8E0F4A-2C71-4D93-8E26-A1F4C7D30B59}");

// Two entries, the second with width 0 and an empty configuration, so the encoding of an empty
// entry is covered too.
LayoutData sample() {
    LayoutData d;
    d.entries.push_back({element_a, 300, {1, 2, 3}});
    d.entries.push_back({element_b, 0, {}});
    return d;
}

// Writes v little-endian over four bytes starting at at: put_u32(b, 20, 65) sets bytes 20 to 23 to
// 65, 0, 0, 0.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(LayoutData, RoundTripsEntriesInOrder) {
    const std::vector<uint8_t> bytes = sample().encode();
    // A 24-byte header of kind GUID, version and element count, then per element a GUID, width,
    // configuration size and the configuration itself: 24 + 27 + 24 = 75 bytes.
    ASSERT_EQ(bytes.size(), 16u + 4 + 4 + (16 + 4 + 4 + 3) + (16 + 4 + 4));
    LayoutData back;
    std::string error;
    ASSERT_TRUE(LayoutData::decode(bytes, back, error)) << error;
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].element, element_a);
    EXPECT_EQ(back.entries[0].width, 300);
    EXPECT_EQ(back.entries[0].config, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(back.entries[1].element, element_b);
    EXPECT_TRUE(back.entries[1].config.empty());
    // Encoding what was decoded gives back the same bytes.
    EXPECT_EQ(back.encode(), bytes);
}

TEST(LayoutData, RefusesWhatItDidNotWrite) {
    const std::vector<uint8_t> good = sample().encode();
    // The first element starts after the 16 + 4 + 4 header bytes, so its width is at 40 and its
    // configuration size at 44.
    const size_t first = 24;  // the first element's GUID
    // The count of 65 and the size of 16 MiB + 1 = 16777217 are refused with their own reasons
    // although the bytes they describe are absent, so these limits are checked before that data is
    // read; 1000 passes the size limit and then runs out of bytes.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "truncated"},
        {"header cut", {good.begin(), good.begin() + 20}, "truncated"},
        {"element cut", {good.begin(), good.end() - 1}, "truncated"},
        {"config cut", {good.begin(), good.begin() + std::ptrdiff_t(first + 16 + 8 + 2)}, "truncated"},
        {"trailing", [&] { auto b = good; b.push_back(0); return b; }(), "1 bytes after the last element"},
        {"kind", [&] { auto b = good; b[0] ^= 1; return b; }(), "unknown layout kind {8E3A51D3-6F0B-4C3E-9A71-2D5B4C8E1F03}"},
        {"version", [&] { auto b = good; put_u32(b, 16, 2); return b; }(), "unknown format version 2"},
        {"count", [&] { auto b = good; put_u32(b, 20, 65); return b; }(), "too many elements (65)"},
        {"width", [&] { auto b = good; put_u32(b, first + 16, 100001); return b; }(), "element width out of range (100001)"},
        {"size", [&] { auto b = good; put_u32(b, first + 20, (16u << 20) + 1); return b; }(),
         "element configuration too large (16777217 bytes)"},
        {"size past end", [&] { auto b = good; put_u32(b, first + 20, 1000); return b; }(), "truncated"},
    };
    // Each case decodes into a fresh sample(); comparing its encoding with good afterwards shows
    // that a refused decode leaves the target as it was.
    for (const Case& c : cases) {
        LayoutData out = sample();
        std::string error;
        EXPECT_FALSE(LayoutData::decode(c.bytes, out, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(out.encode(), good) << c.name << ": the target changed";
    }
}

TEST(WindowPlacement, RoundTripsAndRefusesNonsense) {
    WindowPlacement p{10, -20, 810, 580, true};
    WindowPlacement back;
    ASSERT_TRUE(WindowPlacement::decode(p.encode(), back));
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, -20);
    EXPECT_EQ(back.right, 810);
    EXPECT_EQ(back.bottom, 580);
    EXPECT_TRUE(back.maximised);
    // Refused: zero width, a bottom less than the top, and a width of 120000.
    for (WindowPlacement bad : {WindowPlacement{0, 0, 0, 10, false}, WindowPlacement{0, 0, 10, -5, false},
                                WindowPlacement{-60000, 0, 60000, 10, false}}) {
        WindowPlacement out;
        EXPECT_FALSE(WindowPlacement::decode(bad.encode(), out));
    }
    std::vector<uint8_t> flag = p.encode();
    // Byte 16 follows the four coordinates and holds the maximised flag; 2 there is refused, and
    // so is the encoding cut one byte short.
    flag[16] = 2;
    EXPECT_FALSE(WindowPlacement::decode(flag, back));
    flag.pop_back();
    EXPECT_FALSE(WindowPlacement::decode(flag, back));
}

TEST(ModelessDialogs, KeepsEachDialogOnceNewestFirst) {
    auto service = make_service<ModelessDialogs>();
    ModelessDialogs& dialogs = *service;
    // Handles made from small integers; the test only compares them.
    HWND a = reinterpret_cast<HWND>(uintptr_t(0x10)), b = reinterpret_cast<HWND>(uintptr_t(0x20));
    dialogs.add(a);
    dialogs.add(b);
    // Adding a again leaves the order b, a as it was, and a null handle is not added.
    dialogs.add(a);
    dialogs.add(nullptr);
    EXPECT_EQ(dialogs.dialogs(), (std::vector<HWND>{b, a}));
    dialogs.remove(b);
    // Removing a handle that is no longer there changes nothing.
    dialogs.remove(b);
    EXPECT_EQ(dialogs.dialogs(), (std::vector<HWND>{a}));
}

class CountingTask : public main_thread_callback {
public:
    explicit CountingTask(int& runs) : runs_(runs) {}
    void callback_run() override { ++runs_; }

private:
    int& runs_;
};

TEST(MainThreadQueueWakeup, IsToldOfEveryPostedTask) {
    auto service = make_service<MainThreadQueue>();
    MainThreadQueue& queue = *service;
    int wakeups = 0, runs = 0;
    queue.set_wakeup([&] { ++wakeups; });
    // Each non-null task wakes the queue once and the null one not at all; no task runs until
    // drain.
    queue.add_callback(make_service<CountingTask>(runs));
    queue.add_callback(make_service<CountingTask>(runs));
    queue.add_callback(nullptr);
    EXPECT_EQ(wakeups, 2);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(queue.drain());
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace orvex::core
