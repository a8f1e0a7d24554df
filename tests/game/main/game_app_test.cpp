/*
 * Starts the whole app headless on a temporary user folder, then checks that its services exist
 * and are linked, that settings are written and that the state dump reflects the game. init must
 * succeed before any service is used.
 */
#include "game/main/game_app.h"

#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/settings.h"
#include "game/net/net.h"
#include "game/temp_dir.h"

namespace {

TEST(GameAppServices, are_made_in_order_and_fill_the_state_dump) {
    TempDir dir;
    game::GameApp app(engine::Args(
        std::vector<std::string>{"--headless", "--user-dir=" + (dir.path() / "user").string(),
                                 "--data-dir=" + std::string(VALMORA_GAME_DIR), "--port=24565"}));
    ASSERT_TRUE(app.init());
    ASSERT_TRUE(app.settings() && app.i18n() && app.game() && app.net() && app.inp());
    EXPECT_EQ(app.game()->net(), app.net());
    EXPECT_TRUE(app.app().args().unknown().empty());
    EXPECT_EQ(app.game()->t("keys.lmb"), app.i18n()->ts("keys.lmb"));
    // A lookup that only echoed its key on both sides would pass the comparison above.
    EXPECT_NE(app.game()->t("keys.lmb"), "keys.lmb");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "user" / "settings.json"));

    // Changed before the dump is built, so the 1 below proves it reads the live stats.
    app.game()->stats.add("broken");
    engine::json dump = app.app().dump().build();
    EXPECT_EQ(dump["state"], "boot");
    EXPECT_EQ(dump["time"], 0.0);
    EXPECT_EQ(dump["stats"]["broken"], 1);
    EXPECT_EQ(dump["order"]["color"], "mint");
    EXPECT_EQ(dump["settings"]["quality"], "medium");
    EXPECT_EQ(dump["settings"]["deviceGpu"], "none");
    EXPECT_TRUE(app.app().run_frame());
}

}  // namespace
