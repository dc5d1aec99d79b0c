#pragma once
#include "host/service.h"

namespace orvex {

// A task run once, later, on the host's main thread; the host releases it afterwards.
class main_thread_callback : public service_base {
    ORVEX_SERVICE_CLASS(main_thread_callback, "{A7C3E5D1-62B4-4F08-9D1E-B5F7A3C90E28}")
public:
    virtual void callback_run() = 0;
};

class main_thread_callback_manager : public service_base {
    ORVEX_SERVICE_CLASS(main_thread_callback_manager, "{1131D64B-04CB-43EE-95EB-24D18B753248}")
public:
    // The manager takes its own reference.
    virtual void add_callback(const service_ptr_t<main_thread_callback>& task) = 0;
};

}  // namespace orvex
