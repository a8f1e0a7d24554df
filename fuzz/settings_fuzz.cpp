// The player's settings file, loaded at start and saved back.
#include "fuzz_support.h"
#include "game/core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    const std::filesystem::path user = fuzz::scratch_dir() / "user";
    std::error_code ec;
    std::filesystem::remove_all(user, ec);  // set-aside copies of earlier inputs
    fuzz::write_input(user, game::Settings::PATH, data, size);
    engine::Files files(fuzz::scratch_dir() / "game", user);
    game::Settings settings(files, game::DeviceFacts{});
    (void)settings.quality_preset();
    settings.set_value("fov", 80.0);
    return 0;
}
