// A network message as a peer may send it: the frame and its argument values.
#include "engine/net/codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    std::span<const uint8_t> in(data, size);
    engine::net::Frame f;
    if (engine::net::decode_frame(in, f)) {
        // What decodes must encode again to something that decodes to the same.
        engine::net::Frame g;
        if (!engine::net::decode_frame(engine::net::encode_frame(f), g) || g.args != f.args)
            __builtin_trap();
    }
    engine::json v;
    engine::net::Reader r(in);
    (void)r.value(v);
    return 0;
}
