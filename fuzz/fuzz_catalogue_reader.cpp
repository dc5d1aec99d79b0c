// Catalogue text of any shape, fed in two blocks split at a point the first byte chooses:
// every row is taken whole or skipped, a header without a path column raises
// exception_io_data, and nothing else happens.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "host/exceptions.h"
#include "orvex/core/catalogue_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvex::core::CatalogueReader reader(
        "fuzz",
        [](const orvex::core::CatalogueReader::Row& row) {
            if (row.path.empty() || !(row.length >= 0) || !std::isfinite(row.length)) __builtin_trap();
            for (const auto& [name, value] : *row.meta)
                if (name.empty() || value.empty()) __builtin_trap();
        },
        [](const std::string&) {});
    try {
        size_t split = size ? data[0] % (size + 1) : 0;
        reader.feed(reinterpret_cast<const char*>(data), split);
        reader.feed(reinterpret_cast<const char*>(data) + split, size - split);
        reader.finish();
    } catch (const orvex::exception_io_data&) {
    }
    return 0;
}
