// The hint banner keeps clear of the lines other layers of the HUD's order write along the top
// edge: the truck's radio station and its broadcast ticker while it is driven.
#include "gameui_fixture.h"

#include "engine/ui/label.h"

namespace {

using engine::ui::Control;
using engine::ui::Label;
using engine::ui::Rect;

bool overlaps(const Rect& a, const Rect& b) {
    return a.pos.x < b.end().x && b.pos.x < a.end().x && a.pos.y < b.end().y && b.pos.y < a.end().y;
}

const char* const DRIVE_HINT =
    "W/S — газ и тормоз, A/D — руль, пробел — ручник, C — камера, E — выйти. Не гоните: груз в "
    "кузове не привязан.";

struct Case {
    glm::ivec2 window;
    bool ticker;
};

// gtest prints a parameter with this (ctest names the cases with it).
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.window.x << "x" << c.window.y << (c.ticker ? " with the ticker" : "");
}

class HintBesideRadio : public GameUiFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(HintBesideRadio, the_banner_stands_clear_of_the_station_and_the_ticker) {
    const Case c = GetParam();
    ui.set_viewport_size(c.window);
    game::HUD& hud = make_hud();
    // The truck's lines as its overlay lays them out, at the top left on the HUD's order.
    auto* radio = tree.root()->add_child(
        std::make_unique<engine::ui::UiLayer>(ui, game::HUD::LAYER, "Radio"));
    auto* station = radio->make_child<Label>("📻 Хит-волна 101.7");
    station->set_position({18, 14});
    station->font_size = 18;
    auto* ticker = radio->make_child<Label>(
        "📢 Мебельный салон «Уют»: диваны, которые не стыдно нести на пятый этаж");
    ticker->set_position({18, 42});
    ticker->set_size({520, 120});
    ticker->autowrap = true;
    ticker->set_visible(c.ticker);
    world.prologue = world.driving = true;
    hud.hint(DRIVE_HINT, 14);
    run(0.6);

    auto* banner = dynamic_cast<Control*>(hud.root().find_child("Hint"));
    ASSERT_NE(banner, nullptr);
    const Rect b = banner->global_rect();
    const glm::vec2 V = ui.interface_size();
    EXPECT_FALSE(overlaps(b, station->global_rect()));
    if (c.ticker) {
        EXPECT_FALSE(overlaps(b, ticker->global_rect()));
    }
    EXPECT_GE(b.pos.x, 0);
    EXPECT_LE(b.end().x, V.x);
    EXPECT_GT(b.size.x, 300) << "squeezed to a sliver";

    // With the radio off the top edge the banner is centred again.
    radio->visible = false;
    run(0.1);
    const Rect centred = banner->global_rect();
    EXPECT_NEAR(centred.center().x, V.x / 2, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Screens, HintBesideRadio,
                         ::testing::Values(Case{{1280, 720}, false}, Case{{1280, 720}, true},
                                           Case{{2400, 1080}, false}, Case{{2400, 1080}, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.window.x) + "x" +
                                    std::to_string(info.param.window.y) +
                                    (info.param.ticker ? "_ticker" : "");
                         });

}  // namespace
