/*
 * A move-only owner of an HMODULE. A move hands the handle over and leaves the source empty. Move
 * assignment builds a temporary from the source and swaps with it, so the temporary's destructor
 * frees whatever this object held before.
 */
#pragma once
// Owns one loaded DLL; frees it when destroyed.
#include <windows.h>

#include <utility>

namespace orvex::app {

class ModuleHandle {
public:
    ModuleHandle() = default;
    explicit ModuleHandle(HMODULE module) : module_(module) {}
    ModuleHandle(ModuleHandle&& o) noexcept : module_(std::exchange(o.module_, nullptr)) {}
    ModuleHandle& operator=(ModuleHandle&& o) noexcept {
        ModuleHandle(std::move(o)).swap(*this);
        return *this;
    }
    ModuleHandle(const ModuleHandle&) = delete;
    ModuleHandle& operator=(const ModuleHandle&) = delete;
    ~ModuleHandle() {
        if (module_) FreeLibrary(module_);
    }

    HMODULE get() const { return module_; }
    explicit operator bool() const { return module_ != nullptr; }
    void swap(ModuleHandle& o) noexcept { std::swap(module_, o.module_); }

private:
    HMODULE module_ = nullptr;
};

}  // namespace orvex::app
