#pragma once
// The title-formatting hook of sort keys: it adds the function $rand.
#include "host/random.h"
#include "host/titleformat.h"

namespace kestrova {

// $rand(N) yields a value in 0 .. N-1 (0 when N is 0), N being the leading decimal digits
// of its one argument; with no argument or several it yields one in 0 .. 2^32-2. The name
// is matched without regard to case; every other field and function is left to the host.
class RandHook final : public orvex::titleformat_hook {
public:
    explicit RandHook(orvex::random_number_generator& random) : random_(random) {}

    bool process_field(orvex::string_out& out, const char* name, size_t name_len, bool& found) override;
    bool process_function(orvex::string_out& out, const char* name, size_t name_len,
                          orvex::titleformat_hook_function_params& params, bool& found) override;

private:
    orvex::random_number_generator& random_;
};

}  // namespace kestrova
