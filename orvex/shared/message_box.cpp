/*
 * Message boxes and the fatal-error stop; each one records the call and shows nothing while the
 * test seam is enabled.
 */
#include <cstdio>
#include <cstdlib>

#include "orvex/shared/modal_guard.h"
#include "orvex/shared/seam.h"
#include "orvex/shared/wide.h"

using namespace orvex::shared;

int uMessageBox(HWND parent, const char* text, const char* caption, UINT flags) {
    if (seam().enabled) {
        seam_record("uMessageBox", text, caption, static_cast<long long>(flags));
        // An empty script answers IDCANCEL, as if the box had been dismissed.
        return take_answer(seam().message_box_answers).value_or(IDCANCEL);
    }
    WideArg wide_text(text), wide_caption(caption);
    ModalScope scope;
    return MessageBoxW(parent, wide_text.get(), wide_caption.get(), flags);
}

void uBugCheck() {
    // The report goes to the error stream as well, so a headless run still says why it ended.
    std::fputs("Internal error: the program must close.\n", stderr);
    std::fflush(stderr);
    if (seam().enabled) {
        seam_record("uBugCheck");
    } else {
        // With no owner, MB_TASKMODAL disables the thread's top-level windows while the report is
        // shown.
        MessageBoxW(nullptr, L"An internal error occurred. The program must close.", L"Internal error",
                    MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    }
    TerminateProcess(GetCurrentProcess(), 3);
    // This is reached only if the termination did not take place, so the function never returns.
    std::abort();
}
