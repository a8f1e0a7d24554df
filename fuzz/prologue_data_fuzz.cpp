// The prologue's data file: its records, the road built from it, and the rules' validator.
#include <string_view>

#include "fuzz_support.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/road.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    auto root = engine::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    const game::PrologueData d = game::PrologueData::from_json(*root, "fuzz");
    const game::Road road = game::Road::build(d);
    game::validate_prologue_data(d, road);
    road.project({0.0f, 0.0f}, 10.0f);
    road.at(road.total * 0.5f);
    return 0;
}
