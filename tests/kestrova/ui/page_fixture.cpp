/*
 * Loads kestrova.dll into a fresh host for each test, finds its preferences page by page_guid and
 * gives the page a visible top-level frame as parent; TearDown undoes this in reverse order and
 * then requires that no host objects are still alive. store and stored carry settings through the
 * component's configuration stream. That stream is a run of entries, each a 16-byte GUID, a
 * little-endian 32-bit length and that many payload bytes. open_page must run before page(),
 * list(), changed() and the other page accessors, and leave_page destroys the window before it
 * releases the instance. new_records keeps a cursor into the shared seam's log, so each call
 * returns only what was recorded after the previous call.
 */
#include "tests/kestrova/ui/page_fixture.h"

#include <cstring>

#include "host/streams.h"
#include "orvex/app/config_store.h"

namespace kestrova::ui_test {

namespace {

const orvex::guid guid_pools = orvex::make_guid("{222B5633-3261-4CC3-ACE9-7F897AC39820}");
const orvex::guid guid_items = orvex::make_guid("{87E4E7EF-1961-4573-9F6E-2E35A6BD6F47}");
const orvex::guid guid_minutes = orvex::make_guid("{89143699-62B0-4BA5-BB83-EC3310995E41}");
const orvex::guid guid_remaining = orvex::make_guid("{749A941C-F229-4798-802D-6BF1C1785AA8}");
const orvex::guid guid_patterns = orvex::make_guid("{157938B5-599D-4AB3-82F7-805325EA680E}");

// Appends one entry: the GUID's raw 16 bytes, the payload size as four little-endian bytes, then
// the payload itself, so a 4-byte integer payload adds 24 bytes to out.
void put_entry(std::vector<uint8_t>& out, const orvex::guid& id, const std::vector<uint8_t>& bytes) {
    uint8_t raw[16];
    orvex::guid_to_bytes(id, raw);
    out.insert(out.end(), raw, raw + 16);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bytes.size() >> (8 * i)));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Goes through uint32_t so negative values keep their bit pattern: -1 becomes FF FF FF FF and 7
// becomes 07 00 00 00.
std::vector<uint8_t> int_bytes(int32_t v) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return out;
}

// Inverse of int_bytes: a payload shorter than four bytes reads as 0 and any bytes after the
// fourth are ignored, so FF FF FF FF gives -1.
int32_t int_of(const std::vector<uint8_t>& b) {
    return b.size() < 4 ? 0
                        : int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// The frame needs no behaviour of its own; default processing covers painting, sizing and closing.
LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND make_frame() {
    // The static initializer runs once per process, so later fixtures reuse the registered class;
    // if registration failed, every test reports it through the check below.
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = frame_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"KestrovaPageFrame";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    // WS_EX_CONTROLPARENT lets dialog tab navigation step into the page child, and WS_CLIPCHILDREN
    // keeps the frame from painting over it.
    HWND frame = CreateWindowExW(WS_EX_CONTROLPARENT, L"KestrovaPageFrame", L"Page frame",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40, 560, 560, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(frame, nullptr);
    return frame;
}

}  // namespace

void paste(HWND dialog, int id, const std::string& text) {
    std::wstring w = orvex::test_gui::to_wide(text);
    // The size includes the terminating null, which CF_UNICODETEXT requires.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    memcpy(GlobalLock(memory), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    ASSERT_TRUE(OpenClipboard(dialog));
    EmptyClipboard();
    // After a successful SetClipboardData the clipboard owns memory, which is why it is not freed
    // here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    HWND edit = orvex::test_gui::item(dialog, id);
    SetFocus(edit);
    // Selecting everything first makes the paste replace the field's text rather than insert into
    // it; unlike typing, a paste is not filtered keystroke by keystroke.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_PASTE, 0, 0);
}

void KestrovaPage::SetUp() {
    // The seam is enabled and cleared before the component loads, so message boxes and shell calls
    // from any point are recorded and answered by the seam instead of being shown.
    shared_seam_enable(true);
    shared_seam_reset();
    host_ = std::make_unique<orvex::core::Host>();
    // Host reports are discarded; load problems reach the test through the ComponentSet callback
    // below, as test failures.
    host_->set_report([](const std::string&) {});
    components_ =
        std::make_unique<orvex::app::ComponentSet>(host_->registry(), keeper_,
                                                   [](const std::string& line) { ADD_FAILURE() << line; });
    ASSERT_TRUE(components_->load(orvex::app::test::stage_folder() + "\\components\\kestrova.dll"));
    // Walks every registered preferences_page_v3 and keeps the one whose GUID is page_guid; if
    // several matched, the last one would win.
    orvex::service_enum_t<orvex::preferences_page_v3> pages;
    for (orvex::service_ptr_t<orvex::preferences_page_v3> p; pages.next(p);)
        if (p->get_guid() == page_guid) page_service_ = p;
    ASSERT_TRUE(page_service_.is_valid());
    frame_ = make_frame();
    callback_ = orvex::make_service<StateCallback>();
}

void KestrovaPage::TearDown() {
    // The page is left first, so its window is destroyed while the instance still exists, in the
    // same order leave_page uses.
    if (instance_) leave_page();
    page_service_.release();
    callback_.release();
    if (frame_) DestroyWindow(frame_);
    // The components shut down before host_ is reset, so their services are released while the
    // host still exists; live_objects then shows whether anything created during the test outlived
    // it.
    components_->shutdown();
    host_.reset();
    components_.reset();
    EXPECT_EQ(orvex::core::Host::live_objects(), 0);
    shared_seam_reset();
}

// The pools are written into a separate buffer as a count followed by each object, so the whole
// list becomes a single length-prefixed entry; patterns go in as raw bytes without a terminator.
void KestrovaPage::store(const Stored& settings) {
    std::vector<uint8_t> bytes, list;
    {
        orvex::stream_writer_buffer w(list);
        w.write_lendian<uint32_t>(uint32_t(settings.pools.size()), orvex::abort_never());
        for (const Pool& p : settings.pools) write_object(w, p, orvex::abort_never());
    }
    put_entry(bytes, guid_pools, list);
    put_entry(bytes, guid_patterns, std::vector<uint8_t>(settings.patterns.begin(), settings.patterns.end()));
    put_entry(bytes, guid_items, int_bytes(settings.max_items));
    put_entry(bytes, guid_minutes, int_bytes(settings.max_minutes));
    put_entry(bytes, guid_remaining, int_bytes(settings.max_remaining));
    orvex::stream_reader_memory reader(bytes.data(), bytes.size());
    // Component 0 is the only one loaded, kestrova.dll; set_config replaces its settings as the
    // host does at start-up.
    components_->components().at(0).client->set_config(reader, orvex::abort_never());
}

Stored KestrovaPage::stored() {
    std::vector<uint8_t> bytes;
    orvex::stream_writer_buffer writer(bytes);
    components_->components().at(0).client->get_config(writer, orvex::abort_never());
    Stored out;
    orvex::stream_reader_memory in(bytes.data(), bytes.size());
    // 20 bytes is a GUID plus a length, so a trailing fragment shorter than one entry header ends
    // the loop; fields whose entry is missing keep Stored's defaults.
    while (in.remaining() >= 20) {
        uint8_t raw[16];
        in.read_exact(raw, 16, orvex::abort_never());
        orvex::guid id = orvex::guid_from_bytes(raw);
        // The payload is read in full even for an unknown GUID, which keeps the reader aligned on
        // the next entry.
        std::vector<uint8_t> entry(in.read_lendian<uint32_t>(orvex::abort_never()));
        in.read_exact(entry.data(), entry.size(), orvex::abort_never());
        if (id == guid_pools) {
            orvex::stream_reader_memory r(entry.data(), entry.size());
            out.pools.resize(r.read_lendian<uint32_t>(orvex::abort_never()));
            for (Pool& p : out.pools) read_object(r, p, orvex::abort_never());
        } else if (id == guid_patterns) {
            out.patterns.assign(entry.begin(), entry.end());
        } else if (id == guid_items) {
            out.max_items = int_of(entry);
        } else if (id == guid_minutes) {
            out.max_minutes = int_of(entry);
        } else if (id == guid_remaining) {
            out.max_remaining = int_of(entry);
        }
    }
    return out;
}

void KestrovaPage::open_page() {
    // The page gets the frame as its parent and callback_, whose on_state_changed increments
    // calls.
    instance_ = page_service_->instantiate(frame_, callback_.get_ptr());
    ASSERT_TRUE(instance_.is_valid());
    page_window_ = instance_->get_wnd();
    ASSERT_TRUE(IsWindow(page_window_));
    ASSERT_EQ(GetParent(page_window_), frame_);
    // Moves the page to the frame's client origin without changing its size or z-order, and shows
    // it.
    SetWindowPos(page_window_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void KestrovaPage::leave_page() {
    // The window is destroyed through the handle the instance reports; the check that follows
    // verifies that the instance dropped that handle when its window went away.
    DestroyWindow(instance_->get_wnd());
    EXPECT_EQ(instance_->get_wnd(), nullptr) << "the page keeps a destroyed window";
    instance_.release();
    page_window_ = nullptr;
}

std::vector<std::string> KestrovaPage::new_records() {
    std::vector<std::string> out;
    // n is read once, so a record added while this loop runs waits for the next call;
    // records_seen_ ends at n.
    for (size_t n = shared_seam_record_count(); records_seen_ < n; ++records_seen_)
        out.push_back(shared_seam_record(records_seen_));
    return out;
}

void KestrovaPage::with_editor(int id, const std::function<void(HWND)>& action) {
    // The watcher is created before the click, so it is already waiting when a window titled
    // "Kestrova pool" appears and can run action on it.
    orvex::test_gui::WhenShown editor("Kestrova pool", action);
    orvex::test_gui::click(page(), id);
}

}  // namespace kestrova::ui_test
