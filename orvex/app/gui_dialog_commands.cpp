// `dialog "CAPTION" ...`: controls of a top-level window of the process, driven as a user
// would and read back.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <deque>

#include "orvex/app/gui_commands.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

// Breadth first: the window's own controls before those of its child dialogs.
HWND find_control(HWND dialog, int id) {
    // A queue of windows whose children are still to be scanned; the first window with the id at
    // the shallowest depth wins, so an id reused inside a child dialog is found there only when
    // the outer window lacks it.
    std::deque<HWND> level{dialog};
    while (!level.empty()) {
        HWND parent = level.front();
        level.pop_front();
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(child) == id) return child;
            level.push_back(child);
        }
    }
    return nullptr;
}

std::wstring class_of(HWND window) {
    wchar_t name[64] = L"";
    // Names longer than 63 characters are cut. Lowercasing lets comparisons such as
    // L"syslistview32" match the registered SysListView32.
    GetClassNameW(window, name, 64);
    std::wstring out = name;
    for (wchar_t& c : out) c = wchar_t(std::towlower(c));
    return out;
}

void notify_parent(HWND control, WORD code) {
    // Sends the notification a control sends its parent when a person changes it, with the id and
    // code in wparam and the control in lparam; used where setting state by message raises none.
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

std::string list_text(HWND control, const std::wstring& cls, int index) {
    const bool combo = cls == L"combobox";
    const LRESULT length = SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(index), 0);
    // A negative answer (the error value for an index out of range) gives an empty string.
    if (length < 0) return {};
    std::wstring text(size_t(length) + 1, L'\0');
    SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    // The buffer had room for the null the control writes; resizing to the reported length drops
    // it.
    text.resize(size_t(length));
    return narrow(text);
}

std::string list_view_cell(HWND control, int row, int column) {
    // Cells longer than 1023 characters come back cut to the buffer.
    wchar_t text[1024] = L"";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(control, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return narrow(text);
}

int list_view_columns(HWND control) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0));
    const int n = header ? int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    // A list view without a header, or with no columns, is read as one column, so each row still
    // gives its item text.
    return n > 0 ? n : 1;
}

std::vector<std::string> items_of(HWND control) {
    const std::wstring cls = class_of(control);
    std::vector<std::string> out;
    if (cls == L"listbox" || cls == L"combobox") {
        const int n = int(SendMessageW(control, cls == L"listbox" ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) out.push_back(list_text(control, cls, i));
    } else if (cls == L"syslistview32") {
        const int rows = int(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0)), columns = list_view_columns(control);
        for (int r = 0; r < rows; ++r) {
            std::string line;
            // A row's cells are joined with tabs, e.g. "a\tb\tc" for three columns; item_index
            // matches on the part before the first tab.
            for (int c = 0; c < columns; ++c) line += (c ? "\t" : "") + list_view_cell(control, r, c);
            out.push_back(line);
        }
    } else {
        throw CommandError("control is not a list box, combo box or list view");
    }
    return out;
}

// The rows of a list view that a person sees whole: "rows FIRST-LAST of COUNT" ("rows none of
// COUNT" when none is).
std::string rows_in_sight(HWND control) {
    if (class_of(control) != L"syslistview32") throw CommandError("control is not a list view");
    const int count = int(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
    const int top = int(SendMessageW(control, LVM_GETTOPINDEX, 0, 0));
    // LVM_GETCOUNTPERPAGE counts fully visible rows. For example, count 50, top 10 and 20 per page
    // give last 29; count 25 gives last 24; an empty list gives last -1, below top 0, so "rows
    // none of 0".
    const int last = std::min(count, top + int(SendMessageW(control, LVM_GETCOUNTPERPAGE, 0, 0))) - 1;
    const std::string of = " of " + std::to_string(count);
    if (last < top) return "rows none" + of;
    return "rows " + std::to_string(top) + "-" + std::to_string(last) + of;
}

int item_index(HWND control, const std::string& item) {
    // An all-digit item is taken as an index; anything else, an empty item included, is looked up
    // by text.
    const bool number = !item.empty() && std::all_of(item.begin(), item.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    std::vector<std::string> items = items_of(control);
    if (number) {
        const uint32_t index = parse_index(item, "item index");
        // An index past the end is refused; e.g. "3" of three items fails.
        if (index >= items.size()) throw CommandError("no item " + item);
        return int(index);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        std::string first = items[i].substr(0, items[i].find('\t'));
        // The first row that matches by its first column or by the whole tab-joined line wins, so
        // among duplicate texts the lowest index is chosen.
        if (first == item || items[i] == item) return int(i);
    }
    throw CommandError("no item " + item);
}

void select_item(HWND control, int index) {
    // A person's click on an item gives its control the focus, so keys that follow go there.
    SetFocus(control);
    const std::wstring cls = class_of(control);
    if (cls == L"combobox") {
        SendMessageW(control, CB_SETCURSEL, WPARAM(index), 0);
        notify_parent(control, CBN_SELCHANGE);
    } else if (cls == L"listbox") {
        // Multiple-selection list boxes take LB_SETSEL: FALSE with index -1 clears every item,
        // then only the one item is selected. Single-selection ones take LB_SETCURSEL.
        if (GetWindowLongW(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
            SendMessageW(control, LB_SETSEL, FALSE, -1);
            SendMessageW(control, LB_SETSEL, TRUE, index);
        } else {
            SendMessageW(control, LB_SETCURSEL, WPARAM(index), 0);
        }
        notify_parent(control, LBN_SELCHANGE);
    } else {
        // The list view tells its parent itself (LVN_ITEMCHANGED).
        LVITEMW clear{};
        clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Index -1 applies the state to every item, clearing selection and focus on all rows
        // before they are set on the one row.
        SendMessageW(control, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&clear));
        LVITEMW set{};
        set.state = set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(control, LVM_SETITEMSTATE, WPARAM(index), reinterpret_cast<LPARAM>(&set));
        // FALSE asks for the row to be scrolled until it is entirely visible.
        SendMessageW(control, LVM_ENSUREVISIBLE, WPARAM(index), FALSE);
    }
}

// The edit a person types into: the control itself, or a combo box's edit field.
HWND edit_of(HWND control, const std::string& id) {
    const std::wstring cls = class_of(control);
    if (cls == L"edit") return control;
    if (cls == L"combobox") {
        // A drop-down combo box has an Edit child; a drop-down list has none.
        if (HWND edit = FindWindowExW(control, nullptr, L"Edit", nullptr)) return edit;
        throw CommandError("control " + id + " is a drop-down list without a text field");
    }
    throw CommandError("control " + id + " is not an edit control");
}

void type_text(HWND control, HWND edit, const std::string& value) {
    const std::wstring text = widen(value);
    if (edit != control) {
        // For a combo box, the text is set on the combo itself and followed by the CBN_EDITCHANGE
        // that a person's typing would give.
        SetWindowTextW(control, text.c_str());
        notify_parent(control, CBN_EDITCHANGE);
        return;
    }
    SetFocus(edit);
    // Selecting everything and then replacing the selection changes the text through the edit
    // itself, as typing would, so the edit raises its own change notification; TRUE makes the
    // replacement undoable.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void spin(HWND control, bool up, uint32_t steps) {
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const UINT scroll = (style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    HWND parent = GetParent(control);
    for (uint32_t i = 0; i < steps; ++i) {
        int low = 0, high = 0;
        // Range and position are read anew on each step, since the parent's handling of the
        // previous step may have changed them.
        SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        BOOL failed = FALSE;
        const int pos = int(SendMessageW(control, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
        // "Up" moves towards the range's upper end, whichever way round it is given.
        const int delta = (up == (high >= low)) ? 1 : -1;
        NMUPDOWN change{};
        change.hdr.hwndFrom = control;
        change.hdr.idFrom = UINT_PTR(GetDlgCtrlID(control));
        change.hdr.code = UDN_DELTAPOS;
        change.iPos = pos;
        change.iDelta = delta;
        // A nonzero answer to UDN_DELTAPOS vetoes this step. The parent may also change iDelta,
        // which is why the next position uses change.iDelta.
        if (SendMessageW(parent, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change))) continue;
        int next = pos + change.iDelta;
        const int lo = std::min(low, high), hi = std::max(low, high);
        // Out of range, the position wraps to the other end with UDS_WRAP, or else stays at the
        // nearer end; e.g. range 0-10 at 10 going up gives 11, which becomes 0 when wrapping and
        // 10 otherwise.
        if (next < lo) next = (style & UDS_WRAP) ? hi : lo;
        if (next > hi) next = (style & UDS_WRAP) ? lo : hi;
        SendMessageW(control, UDM_SETPOS32, 0, next);
        // The parent then gets the scroll messages a click gives, with the new position in the
        // high word, cut to 16 bits.
        SendMessageW(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, WORD(next)), reinterpret_cast<LPARAM>(control));
        SendMessageW(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, WORD(next)), reinterpret_cast<LPARAM>(control));
    }
}

void click(HWND control, const std::string& id) {
    if (class_of(control) != L"button") throw CommandError("control " + id + " is not a button");
    // BM_CLICK presses and releases the button, so its parent receives the notification of a
    // click.
    SendMessageW(control, BM_CLICK, 0, 0);
}

// Why a person's input could not reach `control` of `dialog` now ("" when it could): the
// dialog is disabled (a modal dialog of its own is open), or the control (or a window
// between them) is hidden or disabled.
std::string refusal(HWND dialog, const std::string& caption, HWND control, const std::string& id) {
    // The dialog is checked first, so no control is blamed while the whole window is disabled;
    // with no control, only this check applies.
    if (!IsWindowEnabled(dialog)) return "\"" + caption + "\" is disabled";
    if (!control) return "";
    if (!IsWindowVisible(control)) return id + " is hidden";
    // Walks up from the control to the dialog, so a disabled child dialog between them refuses the
    // input too.
    for (HWND window = control; window && window != dialog; window = GetParent(window))
        if (!IsWindowEnabled(window)) return id + " is disabled";
    return "";
}

void dialog_command(GuiSession& s, CommandWords& words) {
    const std::string caption = words.take("caption");
    // The window is looked up before any other word is checked, so an unknown caption fails first.
    HWND dialog = find_top_level_window(caption);
    const std::string what = words.take("dialog command");
    // What changes state is refused, with one line, where a person's input would be; the
    // script goes on, as after a person's click that did nothing.
    auto refused = [&](HWND control, const std::string& id) {
        const std::string reason = refusal(dialog, caption, control, id);
        if (!reason.empty()) s.out(reason);
        return !reason.empty();
    };
    if (what == "key") {
        const KeyPress key = parse_virtual_key(words.take("virtual key"));
        words.finish();
        if (refused(nullptr, "")) return;
        HWND focus = GetFocus();
        // The key goes to the focused window when it is the dialog or lies inside it, and
        // otherwise to the dialog itself.
        press_key(focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog, dialog, key);
        return;
    }
    const std::string id_text = words.take("control id");
    const uint32_t id = parse_index(id_text, "control id");
    HWND control = find_control(dialog, int(id));
    if (!control) throw CommandError("no control " + id_text + " in \"" + caption + "\"");
    if (what == "click") {
        words.finish();
        if (!refused(control, id_text)) click(control, id_text);
    } else if (what == "text") {
        // With no further words, the text subcommand reads the control's text instead of typing.
        if (words.at_end()) return s.out(window_text(control));
        const std::string value = words.typed_text("text");
        HWND edit = edit_of(control, id_text);
        if (refused(control, id_text)) return;
        // A read-only edit is reported with one line, like a refusal, and left unchanged.
        if (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) return s.out(id_text + " is read-only");
        type_text(control, edit, value);
    } else if (what == "select") {
        const std::string item = words.rest("item");
        // The item is resolved before the refusal check, so an unknown item throws even when the
        // control is disabled.
        const int index = item_index(control, item);
        if (!refused(control, id_text)) select_item(control, index);
    } else if (what == "spin") {
        const std::string direction = words.take("up or down");
        if (direction != "up" && direction != "down") throw CommandError("spin goes up or down, not " + direction);
        uint32_t steps = 1;
        // Steps default to 1; each step is sent separately with its own notifications.
        if (!words.at_end()) steps = parse_index(words.take("steps"), "number of steps");
        words.finish();
        // The class check comes after the words are finished and before the refusal check.
        if (class_of(control) != L"msctls_updown32") throw CommandError("control is not an up-down control");
        if (!refused(control, id_text)) spin(control, direction == "up", steps);
    } else if (what == "state") {
        words.finish();
        // Reports checked only for a button-class control in BST_CHECKED, so an indeterminate
        // check box reads as unchecked.
        const bool checked = class_of(control) == L"button" && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
        s.out(std::string(IsWindowEnabled(control) ? "enabled" : "disabled") + " " + (checked ? "checked" : "unchecked") +
              " " + window_text(control));
    } else if (what == "items") {
        words.finish();
        for (const std::string& line : items_of(control)) s.out(line);
    } else if (what == "rows") {
        words.finish();
        s.out(rows_in_sight(control));
    } else {
        throw CommandError("unknown dialog command: " + what);
    }
}

}  // namespace

// Registers the single verb `dialog`; dialog_command dispatches every subcommand.
void register_dialog_commands(GuiCommands& commands) { commands.add("dialog", dialog_command); }

}  // namespace orvex::app
