#include "orvex/core/titleformat_compiler.h"

namespace orvex::core {

const Script* script_of(const titleformat_object* object) {
    const auto* compiled = dynamic_cast<const CompiledScript*>(object);
    return compiled ? &compiled->script() : nullptr;
}

bool TitleformatCompiler::compile(service_ptr_t<titleformat_object>& out, const char* script) {
    if (!script) return false;
    ScriptError error;
    std::unique_ptr<Script> compiled = Script::compile(script, error);
    if (!compiled) return false;
    out = make_service<CompiledScript>(std::move(compiled));
    return true;
}

}  // namespace orvex::core
