
/*
 * UTF-8 wrappers for the shell's open call and the drop-list query; the open call answers from the
 * test seam when it has a scripted result.
 */
#include <cstdint>

#include "orvex/shared/seam.h"
#include "orvex/shared/shared.h"
#include "orvex/shared/wide.h"

using namespace orvex::shared;

HINSTANCE uShellExecute(HWND parent, const char* verb, const char* file, const char* parameters, const char* directory,
                        int show) {
    if (seam().enabled) {
        seam_record("uShellExecute", verb, file, parameters, directory, static_cast<long long>(show));
        // The scripted number is returned as the handle's value; e.g. 42, being above 32, reads as
        // success.
        if (auto answer = take_answer(seam().shell_answers))
            return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(*answer));
    }
    return ShellExecuteW(parent, WideArg(verb).get(), WideArg(file).get(), WideArg(parameters).get(),
                         WideArg(directory).get(), show);
}

UINT uDragQueryFile(HDROP drop, UINT index, orvex::string_out& out) {
    // The count query (index 0xFFFFFFFF) answers the number of files, as DragQueryFile does.
    if (index == 0xFFFFFFFF) return DragQueryFileW(drop, index, nullptr, 0);
    UINT length = DragQueryFileW(drop, index, nullptr, 0);
    if (length == 0) return 0;
    // The first query gives the length without the terminator, so the buffer needs one more
    // character.
    std::wstring buffer(size_t(length) + 1, L'\0');
    UINT got = DragQueryFileW(drop, index, buffer.data(), length + 1);
    if (got == 0) return 0;
    std::string path = from_wide(buffer.data(), got);
    out.set_string(path.data(), path.size());
    return got;
}
