#include "kestrova/engine/rand_hook.h"

#include <limits>
#include <string>

namespace kestrova {

namespace {

bool is_rand(const char* name, size_t len) {
    static constexpr char rand_name[] = "rand";
    if (len != sizeof rand_name - 1) return false;
    for (size_t i = 0; i < len; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != rand_name[i]) return false;
    }
    return true;
}

// Leading decimal digits; stops at the first other character. A number beyond 32 bits
// saturates, so a huge argument still draws from the widest range instead of a wrapped one.
uint32_t leading_number(const char* text, size_t len) {
    uint64_t n = 0;
    for (size_t i = 0; i < len && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + uint64_t(text[i] - '0');
        if (n > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    }
    return uint32_t(n);
}

}  // namespace

bool RandHook::process_field(orvex::string_out&, const char*, size_t, bool&) { return false; }

bool RandHook::process_function(orvex::string_out& out, const char* name, size_t name_len,
                                orvex::titleformat_hook_function_params& params, bool& found) {
    if (!is_rand(name, name_len)) return false;
    uint32_t value;
    if (params.get_param_count() == 1) {
        const char* text = nullptr;
        size_t len = 0;
        params.get_param(0, text, len);
        const uint32_t n = leading_number(text, len);
        value = n != 0 ? random_.random(n) : 0;
    } else {
        value = random_.random(std::numeric_limits<uint32_t>::max());
    }
    out.add_string(std::to_string(value));
    found = true;
    return true;
}

}  // namespace kestrova
