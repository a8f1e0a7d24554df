// A text table of the game folder, with the key lookups and formatting the game does.
#include "engine/core/random.h"
#include "fuzz_support.h"
#include "game/core/i18n.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    const std::filesystem::path game = fuzz::scratch_dir() / "game";
    fuzz::write_input(game, "data/i18n/ru.json", data, size);
    engine::Files files(game, fuzz::scratch_dir() / "user");
    engine::Rng rng(1);
    game::I18n texts(files, true, rng);
    (void)texts.ts("prompt.take", {{"name", "x"}});
    (void)texts.t_list("hud.hint");
    (void)texts.npc_line("punch");
    return 0;
}
