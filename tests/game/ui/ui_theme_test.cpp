/*
 * Exercises the themed look of the game's interface: cached fonts and icons, generated surfaces,
 * torn cards, button hover effects, hub messages and the 3D portrait. Most tests run on a fixture
 * that supplies the theme, the interface system, the scene tree and a sound that counts what was
 * played; the two plain tests do without it. The widget tests share one path: add a layer, make a
 * widget in it, style and place it, run the layout, then either draw it into an image or send it
 * pointer motion. The portrait tests depend on lifetimes, since the view belongs to the host node
 * it was first made for.
 */
#include "gameui_fixture.h"

#include "engine/render/render_world.h"
#include "engine/scene/node3d.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"

using game::Card;
using game::UITheme;

TEST_F(GameUiFixture, fonts_and_icons_are_cached_and_unknown_ones_are_none) {
    auto marker = theme.font("marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(theme.font("marker"), marker);
    EXPECT_NE(theme.font("stamp"), nullptr);
    EXPECT_NE(theme.font("mono"), nullptr);
    EXPECT_EQ(theme.font("comic"), nullptr);
    for (const char* name :
         {"back",  "ban",   "beer",    "bolt",   "boot", "chat",  "check", "clock", "close",
          "crack", "crown", "devil",   "exit",   "fist", "gear",  "globe", "lock",  "pad",
          "play",  "plus",  "refresh", "repeat", "send", "skull", "throw", "users"}) {
        EXPECT_TRUE(theme.has_icon(name)) << name;
        EXPECT_TRUE(theme.icon(name, 24).is_valid()) << name;
    }
    EXPECT_FALSE(theme.has_icon("nope"));
    // A name that climbs out of the icon folder must count as unknown, even though it is spelled
    // like a path to a font.
    EXPECT_FALSE(theme.has_icon("../fonts/Caveat"));
}

TEST(UIThemeSurface, each_kind_has_its_base_colour_and_others_fall_back_to_kraft) {
    // Averages the picture to one colour in the 0 to 1 range: sums the three colour bytes of each
    // four-byte pixel, then divides by the pixel count and by 255. Alpha is left out.
    auto mean = [](const engine::render::Image& img) {
        glm::dvec3 s(0);
        for (size_t i = 0; i < img.rgba.size(); i += 4)
            s += glm::dvec3(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]);
        return glm::vec3(s / double(img.rgba.size() / 4) / 255.0);
    };
    for (auto [kind, base] : {std::pair{"kraft", UITheme::KRAFT},
                              {"paper", UITheme::PAPER},
                              {"cork", UITheme::CORK},
                              {"linen", UITheme::KRAFT}}) {
        auto img = UITheme::make_surface(kind);
        ASSERT_EQ(img.width, 128);
        // The grain may shift the average a little: 0.03 is about 7.6 levels of 255, measured as
        // the distance over all three channels together.
        EXPECT_LT(glm::length(mean(img) - glm::vec3(base)), 0.03f) << kind;
    }
    // The fibres darken only kraft: an unknown kind differs from it.
    EXPECT_NE(UITheme::make_surface("kraft").rgba, UITheme::make_surface("linen").rgba);
    // Two calls give the same bytes, so the grain can't come from a generator that carries its
    // state from one call to the next.
    EXPECT_EQ(UITheme::make_surface("paper").rgba, UITheme::make_surface("paper").rgba);
}

TEST_F(GameUiFixture, a_torn_card_ends_in_a_zigzag_and_grows_its_bottom_margin) {
    auto* layer = tree.root()->add_child(std::make_unique<engine::ui::UiLayer>(ui, 0));
    auto* card = layer->make_child<Card>(theme, "paper", false, 22, 18);
    // Margin 3 is the bottom one. It starts as the 18 passed to the card, and tearing adds 10 for
    // the strip that the teeth cut into, giving 28.
    EXPECT_FLOAT_EQ(card->panel_style()->margin(3), 18);
    card->set_torn(true);
    EXPECT_FLOAT_EQ(card->panel_style()->margin(3), 28);
    card->set_position({0, 0});
    card->set_size({100, 60});
    ui.layout();
    engine::render::DrawList2D dl;
    ui.build_draw_list(dl);
    // Magenta has no green, so any pixel the card leaves uncovered fails the paper check below.
    // The image is larger than the 100 by 60 card, which keeps its edges in view.
    engine::render::Image img = engine::render::Image::filled(140, 90, {255, 0, 255, 255});
    engine::ui::rasterize(dl, img);
    auto is_paper = [&](int x, int y) {
        auto p = img.pixel(x, y);
        return p.g > 180 && std::abs(int(p.r) - int(p.g)) < 40;
    };
    EXPECT_TRUE(is_paper(50, 50));   // the surface down to y 52
    EXPECT_TRUE(is_paper(9, 58));    // a tooth reaches y 60 at x 9
    EXPECT_FALSE(is_paper(18, 58));  // a notch at x 18
    EXPECT_TRUE(is_paper(99, 59) || is_paper(98, 58));
}

TEST_F(GameUiFixture, a_disabled_button_does_not_wiggle_or_play_the_hover_sound) {
    auto* layer = tree.root()->add_child(std::make_unique<engine::ui::UiLayer>(ui, 0));
    auto* a = layer->make_child<engine::ui::Button>("Можно");
    auto* b = layer->make_child<engine::ui::Button>("Нельзя");
    theme.style_button(*a, true, "play");
    theme.style_button(*b);
    a->set_rect({{100, 100}, {200, 50}});
    b->set_rect({{100, 300}, {200, 50}});
    b->set_disabled(true);
    ui.layout();
    // Sends one pointer motion, then lets 0.3 s pass so that the hover easing has reached its end
    // before a scale or sound is checked.
    auto move = [&](glm::vec2 p) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::mouse_motion;
        e.position = p;
        ui.handle_input(e);
        run(0.3);
    };
    // This point is inside the disabled button, which spans y 300 to 350. It goes first so that
    // the sound count is still zero; the later count of one can then come just from the enabled
    // button.
    move({200, 325});
    EXPECT_EQ(sound.count("uiHover"), 0);
    EXPECT_FLOAT_EQ(b->scale.x, 1.f);
    move({200, 125});
    EXPECT_EQ(sound.count("uiHover"), 1);
    EXPECT_NEAR(a->scale.x, 1.03f, 1e-3);
    move({600, 600});
    EXPECT_NEAR(a->scale.x, 1.f, 1e-3);
    EXPECT_NEAR(a->rotation, 0.f, 1e-4);
}

TEST_F(GameUiFixture, the_hub_messages_reach_the_hud) {
    game::HUD& hud = make_hud();
    game.say("привет");
    game.toast("тост", "bad");
    EXPECT_EQ(hud.current_line()->text, "привет");
    EXPECT_EQ(hud.toast_texts(), std::vector<std::string>{"тост"});
}

// Follows one portrait through its life: made under the first host, shared with a second, gone
// with the first, then made anew under the second.
TEST_F(GameUiFixture, the_portrait_is_one_view_while_its_host_lives_then_a_new_one) {
    engine::render::RenderWorld world;
    auto* a = tree.root()->make_child<engine::Node3D>("HostA");
    auto* b = tree.root()->make_child<engine::Node3D>("HostB");
    engine::ui::TextureRegion first = theme.portrait(*a, world);
    ASSERT_TRUE(first.is_valid());
    EXPECT_EQ(first.size, glm::vec2(128.0f));
    EXPECT_EQ(a->child_count(), 1u);
    // Drawn once, into a transparent picture: the main world holds one once-viewport.
    int viewports = 0;
    world.for_each_viewport([&](engine::render::ViewportId, const engine::render::ViewportDesc& d) {
        ++viewports;
        EXPECT_EQ(d.update, engine::render::UpdateMode::once);
        EXPECT_TRUE(d.transparent_background);
        EXPECT_EQ(d.size, glm::ivec2(128));
    });
    EXPECT_EQ(viewports, 1);
    // While the first host lives, asking with another host gives back the same picture and adds no
    // child to that host.
    EXPECT_EQ(theme.portrait(*b, world).texture, first.texture);
    EXPECT_EQ(b->child_count(), 0u);
    // Detaching hands over ownership, and the reset destroys the host at once. The portrait under
    // it must take its viewport out of the world, which the recount then finds empty.
    tree.root()->detach_child(a).reset();
    viewports = 0;
    world.for_each_viewport([&](auto, const auto&) { ++viewports; });
    EXPECT_EQ(viewports, 0);
    engine::ui::TextureRegion second = theme.portrait(*b, world);
    EXPECT_NE(second.texture, first.texture);
    EXPECT_EQ(b->child_count(), 1u);
    // The second portrait leaves the world before the world goes, ahead of the fixture's tree.
    tree.root()->detach_child(b).reset();
}

TEST(UIThemePortrait, without_the_model_it_is_only_light_and_no_error) {
    TempDir empty;
    engine::ui::UiSystem ui;
    engine::Rng rng(1);
    // An empty folder and a null third argument leave the theme without a model to show, yet the
    // portrait must still be a valid region.
    UITheme theme(ui, empty.path(), nullptr, rng);
    // The world outlives the tree: the portrait takes its view out of it when it goes.
    engine::render::RenderWorld world;
    engine::SceneTree tree;
    auto* host = tree.root()->make_child<engine::Node3D>("Host");
    EXPECT_TRUE(theme.portrait(*host, world).is_valid());
}
