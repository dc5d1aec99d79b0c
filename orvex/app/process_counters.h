#pragma once
// What the process holds, for soak runs and leak checks: memory, GDI and USER objects, kernel
// handles. Wine answers GetGuiResources with 0, so there the GDI objects are the used entries
// of the process's GDI handle table (the PEB points to it, on Windows as under Wine) and the
// USER objects are the process's windows.
#include <windows.h>
#include <winternl.h>

#include <psapi.h>

#include <cstddef>
#include <cstdint>

namespace orvex::app {

inline DWORD gdi_objects() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return n;
    struct Entry {
        UINT64 object;
        ULONG owner;
        USHORT unique;
        UCHAR type;
        UCHAR flags;
        UINT64 user;
    };
    static_assert(sizeof(Entry) == 24);
    PROCESS_BASIC_INFORMATION info{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
        return 0;
    const char* peb = reinterpret_cast<const char*>(info.PebBaseAddress);
    const Entry* table = *reinterpret_cast<const Entry* const*>(peb + (sizeof(void*) == 8 ? 0xF8 : 0x94));
    if (!table) return 0;
    DWORD count = 0;
    for (size_t i = 0; i < 0x10000; ++i) count += table[i].type != 0;
    return count;
}

inline DWORD user_objects() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return n;
    struct Count {
        static BOOL CALLBACK child(HWND, LPARAM lp) {
            ++*reinterpret_cast<DWORD*>(lp);
            return TRUE;
        }
        static BOOL CALLBACK top(HWND w, LPARAM lp) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid != GetCurrentProcessId()) return TRUE;
            ++*reinterpret_cast<DWORD*>(lp);
            EnumChildWindows(w, child, lp);
            return TRUE;
        }
    };
    DWORD count = 0;
    EnumWindows(Count::top, reinterpret_cast<LPARAM>(&count));
    return count;
}

inline DWORD handle_count() {
    DWORD n = 0;
    GetProcessHandleCount(GetCurrentProcess(), &n);
    return n;
}

inline size_t working_set_kib() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize / 1024;
}

}  // namespace orvex::app
