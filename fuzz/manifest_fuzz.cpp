// The sound manifest.
#include <string_view>

#include "fuzz_support.h"
#include "game/audio/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    // The input has no terminating zero, so its length must go with the pointer.
    auto doc = engine::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    // Text that is not JSON is an ordinary outcome and ends the run here.
    if (!doc) return 0;
    (void)game::parse_sound_manifest(*doc);
    return 0;
}
