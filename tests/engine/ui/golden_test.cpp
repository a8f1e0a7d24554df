/*
 * Renders the UI without a GPU and checks the resulting pixels. The main test builds a card from
 * many kinds of control, lays it out, turns it into a draw list, rasterizes that in software and
 * compares the image with a stored PNG. A smaller test feeds the rasterizer directly, to pin down
 * blending, clipping and texture sampling without any controls.
 */
#include "ui_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/image.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/slider.h"
#include "engine/ui/soft_raster.h"
#include "engine/ui/text_field.h"
#include "engine/ui/texture_rect.h"

using namespace engine::ui;
namespace fs = std::filesystem;

namespace {

// The icon is written out by the fixture, so the image does not depend on the game's own icon
// files.
const char* GEAR_SVG = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<circle cx="12" cy="12" r="8" fill="none" stroke="#2b2118" stroke-width="3" stroke-dasharray="4 2.3"/>
<circle cx="12" cy="12" r="3.5" fill="#b8322a"/></svg>)";

// Fixes what would otherwise change the pixels: a 640 x 360 viewport, a scale of 1 and a private
// icon folder. The process id in the folder name keeps test processes running side by side from
// deleting each other's files.
struct Golden : UiFixture {
    fs::path dir = fs::temp_directory_path() / ("valmora_ui_golden_" + std::to_string(::getpid()));
    Golden() {
        fs::create_directories(dir / "icons");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any control can load the icon.
        std::ofstream(dir / "icons/gear.svg") << GEAR_SVG;
        ui.icons().set_dir(dir / "icons");
        ui.set_viewport_size({640, 360});
        ui.set_fixed_scale(1);
    }
    ~Golden() override {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor.
        fs::remove_all(dir, ec);
    }
};

// Mean absolute difference per channel byte, alpha included. Images of different size give 1e9,
// far above any tolerance. If just one of the four channels is off by 8 in every pixel, the result
// is 8 / 4 = 2.
double mean_difference(const engine::render::Image& a, const engine::render::Image& b) {
    if (a.width != b.width || a.height != b.height) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

}  // namespace

TEST_F(Golden, sample_card_screen_matches_its_reference_image) {
    auto& fonts = ui.fonts();
    auto marker =
        fonts.load_or_default(std::string(VALMORA_GAME_DIR) + "/assets/ui/fonts/Caveat.ttf", 700);
    auto stamp =
        fonts.load_or_default(std::string(VALMORA_GAME_DIR) + "/assets/ui/fonts/RubikDirt.ttf");
    const glm::vec4 ink = hex_color("#2b2118"), paper = hex_color("#f3ead8"),
                    kraft = hex_color("#c8a26b");

    auto* bg = add<Panel>();
    bg->set_anchor_preset(LayoutPreset::full_rect);
    bg->style = StyleBox::flat(hex_color("#8a5e34"));
    auto* card = add<PanelContainer>();
    card->set_position({40, 24});
    card->set_custom_minimum_size({560, 0});
    // A slight tilt about x 280, the middle of the 560 wide card, puts text, borders and shadow
    // through rotated drawing as well.
    card->rotation = glm::radians(-1.f);
    card->pivot = {280, 150};
    auto style = StyleBox::flat(paper, 4, 22, 18, 2, hex_color("#d9cdb3"));
    style->shadow_color = glm::vec4(0, 0, 0, 0.3f);
    style->shadow_size = 4;
    style->shadow_offset = {4, 6};
    card->style = style;
    auto* col = card->make_child<VBox>();
    col->separation = 8;

    auto* title = col->make_child<Label>("Заказ №12 — «Валмора»");
    title->font = marker;
    title->font_size = 30;
    title->font_color = ink;
    auto* stamp_label = col->make_child<Label>("Доставлено · 1 500 ₽");
    stamp_label->font = stamp;
    stamp_label->font_size = 28;
    stamp_label->font_color = with_alpha(hex_color("#b8322a"), 0.85f);
    stamp_label->outline_size = 1;
    stamp_label->outline_color = with_alpha(hex_color("#b8322a"), 0.35f);
    // One line mixes an icon, styles, a colour and an emoji. The closing bracket at the end
    // belongs to no tag and has to come through as text.
    auto* rich = col->make_child<RichText>(
        "[img=gear] Разбито: [b]3[/b] · 🍺 2 · [color=#2f7d3a]+900\u202F₽[/color] "
        "[s]диван[/s] "
        "[lb]ок]");
    rich->default_color = ink;
    rich->font_size = 18;

    auto* row = col->make_child<HBox>();
    row->separation = 12;
    auto* check = row->make_child<CheckBox>("Скрыть полные");
    check->overrides()->set_color("CheckBox", "font_color", ink);
    check->overrides()->set_color("CheckBox", "check_color", ink);
    check->overrides()->set_color("CheckBox", "box_color", paper);
    check->set_pressed(true);
    auto* slider = row->make_child<Slider>();
    // The slider takes the width the check box and the icon leave over in the row, but keeps its
    // own height.
    slider->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    slider->size_flags_v = size_flags::SHRINK_CENTER;
    slider->min = 0, slider->max = 1, slider->step = 0.05f;
    // 0.65 is 13 steps of 0.05, so the value already lies on a step.
    slider->set_value(0.65f);
    slider->overrides()->set_stylebox(
        "Slider", "slider", StyleBox::flat(darkened(hex_color("#9c7643"), 0.2f), 3, 0, 3));
    slider->overrides()->set_stylebox(
        "Slider", "grabber_area", StyleBox::flat(darkened(hex_color("#e9c46a"), 0.1f), 3, 0, 3));
    slider->overrides()->set_color("Slider", "grabber_color", ink);
    auto* icon = row->make_child<TextureRect>();
    icon->icon = "gear";
    icon->set_custom_minimum_size({28, 28});
    auto* field = col->make_child<TextField>("Бомж Валера");
    // Both text fields below use this same box, so a change to it shows in both.
    auto fs_style = StyleBox::flat(paper, 2, 10, 6);
    fs_style->border_width = {0, 0, 0, 2};
    fs_style->border_color = hex_color("#5a4632");
    field->overrides()->set_stylebox("TextField", "normal", fs_style);
    field->overrides()->set_color("TextField", "font_color", ink);
    field->font = marker;
    field->font_size = 22;
    auto* secret = col->make_child<TextField>("тайна");
    secret->secret = true;
    secret->overrides()->set_stylebox("TextField", "normal", fs_style);
    secret->overrides()->set_color("TextField", "font_color", ink);
    auto* button = col->make_child<Button>("Войти");
    button->set_icon_name("gear", 20);
    auto primary = StyleBox::flat(hex_color("#e9c46a"), 2, 16, 9);
    primary->border_width = {0, 0, 0, 2};
    primary->border_color = darkened(hex_color("#e9c46a"), 0.25f);
    primary->shadow_color = glm::vec4(0, 0, 0, 0.28f);
    primary->shadow_size = 3;
    primary->shadow_offset = {1, 3};
    button->overrides()->set_stylebox("Button", "normal", primary);
    button->overrides()->set_color("Button", "font_color", ink);
    button->size_flags_h = size_flags::SHRINK_CENTER;
    button->font = marker;
    button->font_size = 22;
    (void)kraft;

    // Layout has to come before the draw list, which is built from the positions and sizes it
    // computes.
    ui.layout();
    engine::render::DrawList2D dl;
    ui.build_draw_list(dl);
    // Same size as the viewport and opaque; the full-rect panel then covers the black.
    engine::render::Image shot = engine::render::Image::filled(640, 360, {0, 0, 0, 255});
    rasterize(dl, shot);

    const fs::path golden = fs::path(VALMORA_SOURCE_DIR) / "tests/golden/sample_card.png";
    engine::render::save_png(dir / "sample_card.png", shot);
    // With this variable set the run replaces the reference and reports itself as skipped, so it
    // never counts as a passed comparison. Set it only after a wanted change of appearance.
    if (std::getenv("VALMORA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(engine::render::save_png(golden, shot));
        GTEST_SKIP() << "golden image written";
    }
    // A missing reference fails the test instead of being created silently.
    auto want = engine::render::load_png(golden);
    ASSERT_TRUE(want.has_value()) << "no golden image " << golden;
    // Font hinting differs a little between FreeType builds: compare loosely.
    EXPECT_LT(mean_difference(shot, *want), 2.0) << "see " << (dir / "sample_card.png");
}

TEST(SoftRaster, blends_clips_and_samples_textures) {
    engine::render::DrawList2D dl;
    dl.add_rect({0, 0}, {10, 10}, {1, 0, 0, 1});
    // The last argument clips to x 5, y 0, width 5, height 10, which leaves only the right half of
    // the red square to be blended.
    dl.add_rect({0, 0}, {10, 10}, {0, 0, 1, 0.5f}, nullptr, {0, 0}, {1, 1}, {5, 0, 5, 10});
    auto tex = std::make_shared<engine::render::CpuTexture>();
    tex->image = engine::render::Image::filled(2, 2, {0, 255, 0, 255});
    // A white tint leaves the texture's green unchanged.
    dl.add_rect({0, 10}, {4, 14}, {1, 1, 1, 1}, tex);
    engine::render::Image img = engine::render::Image::filled(10, 16, {0, 0, 0, 0});
    engine::ui::rasterize(dl, img);
    EXPECT_EQ(img.pixel(2, 2), glm::u8vec4(255, 0, 0, 255));
    // Half of 255 is 127.5, rounded to 128 in both red and blue; alpha stays full because the red
    // below is opaque.
    EXPECT_EQ(img.pixel(7, 7), glm::u8vec4(128, 0, 128, 255));  // the half-blue only right of x 5
    EXPECT_EQ(img.pixel(1, 12), glm::u8vec4(0, 255, 0, 255));
    // Outside all the rectangles, so the transparent start value must survive.
    EXPECT_EQ(img.pixel(8, 12).a, 0);
}
