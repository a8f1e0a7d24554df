// A sound file decoded from memory (Ogg Vorbis, WAV, ... whatever the decoder takes).
#include <span>

#include "engine/audio/clip.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    (void)engine::audio::decode_sound(std::span<const uint8_t>(data, size), "fuzz");
    return 0;
}
