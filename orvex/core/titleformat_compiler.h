#pragma once
// The host's title-formatting compiler service and the script objects it hands out.
#include <memory>

#include "host/titleformat.h"
#include "orvex/core/live_object.h"
#include "orvex/core/titleformat_script.h"

namespace orvex::core {

class CompiledScript : public titleformat_object {
public:
    explicit CompiledScript(std::unique_ptr<Script> script) : script_(std::move(script)) {}
    const Script& script() const { return *script_; }

private:
    std::unique_ptr<Script> script_;
    LiveObject live_;
};

// The script inside a titleformat_object from this host, or null for any other object.
const Script* script_of(const titleformat_object* object);

class TitleformatCompiler : public titleformat_compiler {
public:
    bool compile(service_ptr_t<titleformat_object>& out, const char* script) override;
};

}  // namespace orvex::core
