#include "orvex/core/titleformat_compiler.h"

#include <typeinfo>

namespace orvex::core {

// The type alone tells this host's scripts (they are made only by compile below), without a
// cast per formatted track.
const Script* script_of(const titleformat_object* object) {
    if (!object || typeid(*object) != typeid(service_impl_t<CompiledScript>)) return nullptr;
    return &static_cast<const service_impl_t<CompiledScript>*>(object)->script();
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
