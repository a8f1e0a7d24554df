// An input script, read as the game reads one and played to its end.
#include "engine/input/input_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    const std::filesystem::path path = fuzz::scratch_dir() / "script.json";
    fuzz::write_input(fuzz::scratch_dir(), "script.json", data, size);
    std::string why;
    auto script = engine::InputScript::load(path.string(), &why);
    if (!script) return 0;
    (void)script->take_due(1e9);
    return 0;
}
