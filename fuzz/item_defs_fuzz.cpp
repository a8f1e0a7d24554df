// The item definitions file.
#include <string_view>

#include "fuzz_support.h"
#include "game/core/item_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression runs quiet_logs() for the first input only, since a static is
    // initialised once.
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    auto root = engine::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    // A new store per input keeps definitions from carrying over between runs.
    game::ItemDefsStore store;
    game::ItemDefs::load_from_json(store, *root);
    return 0;
}
