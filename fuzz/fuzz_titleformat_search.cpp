// Title-formatting scripts and search queries of any text, as pools store them: a script
// compiles or is refused, and formats every track; a query parses or raises
// exception_invalid_query, and tests each track alone as it tests them in one pass. The
// text goes through both languages (a query's quoted subject is a script).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/exceptions.h"
#include "host/string_out.h"
#include "orvex/core/search_filter_manager.h"
#include "orvex/core/titleformat_compiler.h"
#include "orvex/core/track.h"

namespace {

using orvex::service_ptr_t;
using orvex::core::Track;

// Values shared between the tracks, fields missing from some, and numbers to compare.
const std::vector<service_ptr_t<Track>>& tracks() {
    static const std::vector<service_ptr_t<Track>> all{
        Track::make("C:\\Music\\Alpha\\First\\01 One.flac", 545.6, 53123456,
                    {{"artist", "Alpha"}, {"album", "First"}, {"title", "One"}, {"tracknumber", "1"},
                     {"date", "1959"}, {"genre", "Rock"}, {"album artist", "Alpha Band"}}),
        Track::make("/music/Alpha/First/02 Two.wav", 59.5, 1000,
                    {{"artist", "Alpha"}, {"album", "First"}, {"tracknumber", "2/12"}, {"genre", "rock"}}),
        Track::make("noslash", 0, 0, {}),
        Track::make("/m/odd.wav", 0.25, 1ull << 62, {{"date", "-12.5e3"}, {"comment", "Say \"Hi\" \\ (AND)"}}),
    };
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    orvex::service_impl_single_t<orvex::core::TitleformatCompiler> compiler;
    service_ptr_t<orvex::titleformat_object> script;
    if (compiler.compile(script, text.c_str())) {
        for (const auto& track : tracks()) {
            orvex::string8 out;
            if (!track->format_title(nullptr, out, script, nullptr)) __builtin_trap();
        }
    }

    orvex::service_impl_single_t<orvex::core::SearchFilterManager> manager;
    try {
        const auto filter = manager.create(text.c_str());
        orvex::metadb_handle_list list;
        for (const auto& track : tracks()) list.add_item(track.get_ptr());
        // The pass over the list twice: the second reads what the first kept.
        for (int round = 0; round < 2; ++round) {
            bool out[4] = {};
            filter->test_multi(list, out);
            for (size_t i = 0; i < list.get_count(); ++i)
                if (out[i] != filter->test(list[i])) __builtin_trap();
        }
    } catch (const orvex::exception_invalid_query&) {
    }
    return 0;
}
