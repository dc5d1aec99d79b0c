#pragma once
// Import and export of configuration files with the host's file dialogs, file-system
// services and message boxes (Win32). Every error is caught here and shown to the user.
#include <windows.h>
#include <shellapi.h>

#include "quenby/settings/spectrum_settings.h"

namespace quenby {

// Imports `path`, or a file chosen in the open dialog when `path` is null. A declined modal
// guard, a cancelled dialog or a path no file system handles end quietly.
void import_settings(HWND parent, const char* path, SpectrumSettings& settings, SettingsOwner* owner);

// Asks for a file name in the save dialog and writes the tag and the blob there.
void export_settings(HWND parent, const SpectrumSettings& settings);

// Imports the first file of a drop; the others are ignored.
void import_dropped(HWND parent, HDROP drop, SpectrumSettings& settings, SettingsOwner* owner);

}  // namespace quenby
