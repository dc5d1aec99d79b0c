#pragma once
// What the process holds, for soak runs and leak checks: memory, GDI and USER objects, kernel
// handles, processor time. Wine answers GetGuiResources with 0, so there the GDI objects are
// the used entries of the process's GDI handle table (the PEB points to it, on Windows as
// under Wine) and the USER objects are the process's windows.
#include <windows.h>
#include <winternl.h>

#include <psapi.h>

#include <cstddef>
#include <cstdint>

namespace orvex::app {

// The entries of the GDI handle table have the same layout in 32- and 64-bit processes.
struct GdiTableEntry {
    UINT64 object;
    ULONG owner;
    USHORT unique;
    UCHAR type;  // 0: a free entry
    UCHAR flags;
    UINT64 user;
};
static_assert(sizeof(GdiTableEntry) == 24);

inline const GdiTableEntry* gdi_handle_table() {
    PROCESS_BASIC_INFORMATION info{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
        return nullptr;
    const char* peb = reinterpret_cast<const char*>(info.PebBaseAddress);
    const auto* table = *reinterpret_cast<const GdiTableEntry* const*>(peb + (sizeof(void*) == 8 ? 0xF8 : 0x94));
#ifndef _WIN64
    // A 32-bit process of a 64-bit Wine prefix keeps the table's address in its 64-bit PEB
    // only; Wine's 32-bit TEB names the 64-bit TEB in its GdiBatchCount field, and the 64-bit
    // TEB names that PEB. The table itself lies below 4 GB, where 32-bit code reaches it.
    if (!table) {
        struct {
            NTSTATUS status;
            const char* teb;
            CLIENT_ID client;
            ULONG_PTR affinity;
            LONG priority, base_priority;
        } thread{};
        if (NtQueryInformationThread(GetCurrentThread(), ThreadBasicInformation, &thread, sizeof thread, nullptr) != 0 ||
            !thread.teb)
            return nullptr;
        const auto teb64 = *reinterpret_cast<const ULONG*>(thread.teb + 0xF70);
        if (!teb64) return nullptr;
        const auto peb64 = *reinterpret_cast<const UINT64*>(uintptr_t(teb64) + 0x60);
        if (!peb64 || peb64 >> 32) return nullptr;
        const auto address = *reinterpret_cast<const UINT64*>(uintptr_t(peb64) + 0xF8);
        if (address >> 32) return nullptr;
        table = reinterpret_cast<const GdiTableEntry*>(uintptr_t(address));
    }
#endif
    return table;
}

inline DWORD gdi_objects() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return n;
    const GdiTableEntry* table = gdi_handle_table();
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

// Processor time the process has used so far, user and kernel, in milliseconds.
inline double cpu_milliseconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) / 10000.0;
}

inline size_t working_set_kib() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize / 1024;
}

}  // namespace orvex::app
