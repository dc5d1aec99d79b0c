#pragma once
// Title formatting: scripts compiled by the host and evaluated per track, with an optional
// hook that is asked first for every field and function.
#include <cstddef>

#include "host/metadb.h"
#include "host/service.h"
#include "host/string_out.h"

namespace orvex {

// A compiled script (opaque to components).
class titleformat_object : public service_base {
    ORVEX_SERVICE_CLASS(titleformat_object, "{0E4C7A52-91B3-4F6D-A8E2-35C1D7B9F024}")
};

class titleformat_compiler : public service_base {
    ORVEX_SERVICE_CLASS(titleformat_compiler, "{3F7674AB-044C-4796-8801-6C443C244D88}")
public:
    // False (and `out` untouched) when the text is not a valid script.
    virtual bool compile(service_ptr_t<titleformat_object>& out, const char* script) = 0;
};

// The evaluated arguments of a function call.
class titleformat_hook_function_params {
public:
    virtual size_t get_param_count() = 0;
    virtual void get_param(size_t index, const char*& text, size_t& len) = 0;

protected:
    ~titleformat_hook_function_params() = default;
};

class titleformat_hook {
public:
    // True when the hook supplied the field; it appends the value to `out` and sets
    // `found` as a field lookup would (for [...] sections).
    virtual bool process_field(string_out& out, const char* name, size_t name_len, bool& found) = 0;
    // True when the hook handled the function; it appends the result to `out`.
    virtual bool process_function(string_out& out, const char* name, size_t name_len,
                                  titleformat_hook_function_params& params, bool& found) = 0;

protected:
    ~titleformat_hook() = default;
};

}  // namespace orvex
