#pragma once
// The built-in functions of title formatting (listed in titleformat_script.h).
#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::core {

// The arguments of one call, evaluated on request.
class FunctionArgs {
public:
    virtual size_t count() const = 0;
    // Appends argument i's value to `out`; answers its found flag.
    virtual bool eval(size_t i, std::string& out) = 0;

protected:
    ~FunctionArgs() = default;
};

struct Builtin {
    std::string_view name;
    size_t min_args;
    size_t max_args;
    // Appends the result to `out`; answers its found flag.
    bool (*run)(FunctionArgs& args, std::string& out);
};

// The built-in named `name` (case-insensitive), or null.
const Builtin* find_builtin(std::string_view name);

}  // namespace orvex::core
