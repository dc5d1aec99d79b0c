#pragma once
// Marks the time a modal dialog that this library opens is on screen, so that
// ModalDialog_CanCreateNew refuses a second one and ModalDialog_PokeExisting can find it.
// The dialog's window is caught by a thread-local CBT hook when it is first activated.
#include <windows.h>

namespace orvex::shared {

class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

}  // namespace orvex::shared
