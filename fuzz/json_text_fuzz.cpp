// The JSON parser every reader uses, and printing back what it accepted.
#include <string_view>

#include "engine/io/json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    auto j = engine::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (j) (void)engine::dump_json(*j, 2);
    return 0;
}
