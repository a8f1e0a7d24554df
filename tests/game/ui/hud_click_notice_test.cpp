// The call to click into the game shows only while the pointer is free in play and no menu,
// wheel or open chat field holds the screen.
#include "gameui_fixture.h"

#include "game/ui/modal_layer.h"

namespace {

// An overlay that holds the screen while it is open, as the emote wheel and the chat do.
struct Wheel : engine::ui::UiLayer, game::ModalLayer {
    explicit Wheel(engine::ui::UiSystem& ui) : UiLayer(ui, 6, "Wheel") {}
    bool holds_screen() const override { return open; }
    bool open = false;
};

TEST_F(GameUiFixture, click_to_play_hides_under_whatever_holds_the_screen) {
    game::HUD& hud = make_hud();
    game::Menu& menu = make_menu();
    menu.hide_all();
    auto* wheel = tree.root()->add_child(std::make_unique<Wheel>(ui));
    world.captured = false;
    run(0.1);
    EXPECT_TRUE(hud.click_notice_shown()) << "a free pointer in play asks for a click";

    wheel->open = true;
    run(0.1);
    EXPECT_FALSE(hud.click_notice_shown()) << "shown through the open wheel";
    wheel->open = false;
    run(0.1);
    EXPECT_TRUE(hud.click_notice_shown());

    menu.show_pause();  // a network game's pause: the state stays "playing"
    ASSERT_EQ(game.state, game::GameState::playing);
    run(0.1);
    EXPECT_FALSE(hud.click_notice_shown()) << "shown under the menu";
    menu.hide_all();
    run(0.1);
    EXPECT_TRUE(hud.click_notice_shown());
    EXPECT_TRUE(hud.dump().value("click_notice", false));

    world.captured = true;
    run(0.1);
    EXPECT_FALSE(hud.click_notice_shown());
}

}  // namespace
