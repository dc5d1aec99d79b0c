/*
 * Connects configuration import and export to the host's modal guard, file dialogs, file-system
 * services and message box. Each entry point settles on a path, asking the user when needed, and
 * opens it through the first file system that claims it. It then hands the stream to the
 * tag-checking reader or writer. Exceptions derived from std::exception end in an error box.
 */
#include "quenby/settings/config_file_dialogs.h"

#include <exception>

#include "host/core_api.h"
#include "host/filesystem.h"
#include "host/string_out.h"
#include "orvex/shared/shared.h"
#include "quenby/settings/config_file.h"

namespace quenby {

namespace {

constexpr const char* file_filters = "All files|*.*|Configuration files (*.cfg)|*.cfg";

// Whether a new modal dialog may open; otherwise the open one is brought to the front.
bool modal_guard_agrees() {
    if (ModalDialog_CanCreateNew()) return true;
    ModalDialog_PokeExisting();
    return false;
}

// With a declined guard no dialog opens; a nonzero answer means a name was chosen into `path`.
bool ask_path(HWND parent, bool save, orvex::string8& path) {
    if (!modal_guard_agrees()) return false;
    return uGetOpenFileName(parent, file_filters, 1, "cfg", nullptr, nullptr, path, save) != 0;
}

// The first file system that handles `path` opens it; null when none does.
orvex::service_ptr_t<orvex::file> open_file(const char* path, uint32_t mode) {
    orvex::service_enum_t<orvex::filesystem> systems;
    orvex::service_ptr_t<orvex::filesystem> fs;
    while (systems.next(fs)) {
        if (fs->is_our_path(path)) {
            orvex::service_ptr_t<orvex::file> f;
            // Only the first file system that claims the path is tried, and errors from its open
            // reach the caller's catch.
            fs->open(f, path, mode, orvex::abort_never());
            return f;
        }
    }
    return nullptr;
}

void show_error(HWND parent, const char* text) {
    // While another modal dialog is open the error is dropped and only that dialog is brought
    // forward.
    if (modal_guard_agrees()) uMessageBox(parent, text, "Quenby", MB_ICONERROR);
}

}  // namespace

void import_settings(HWND parent, const char* path, SpectrumSettings& settings, SettingsOwner* owner) {
    orvex::string8 chosen;
    if (!path) {
        if (!ask_path(parent, false, chosen)) return;
        // `chosen` lives until the function returns, so this pointer stays valid through the try
        // block.
        path = chosen.c_str();
    }
    try {
        orvex::service_ptr_t<orvex::file> f = open_file(path, orvex::filesystem::open_mode_read);
        // No file system claimed the path, so nothing is read and no message appears.
        if (!f) return;
        read_config_file(*f, settings, owner);
    } catch (const std::exception& e) {
        show_error(parent, e.what());
    }
}

void export_settings(HWND parent, const SpectrumSettings& settings) {
    orvex::string8 chosen;
    if (!ask_path(parent, true, chosen)) return;
    try {
        orvex::service_ptr_t<orvex::file> f = open_file(chosen.c_str(), orvex::filesystem::open_mode_write_new);
        if (!f) return;
        write_config_file(*f, settings);
    } catch (const std::exception& e) {
        show_error(parent, e.what());
    }
}

void import_dropped(HWND parent, HDROP drop, SpectrumSettings& settings, SettingsOwner* owner) {
    orvex::string8 path;
    // A zero answer ends the drop without any message.
    if (uDragQueryFile(drop, 0, path) == 0) return;
    import_settings(parent, path.c_str(), settings, owner);
}

}  // namespace quenby
