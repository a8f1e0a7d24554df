#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

namespace engine {
class Node;
class Rng;
namespace render {
class RenderWorld;
}
namespace ui {
class Font;
class UiSystem;
}  // namespace ui
}  // namespace engine

namespace game {

class PortraitView;
class SoundSink;

// The look of every 2D screen of the game: a desk of kraft paper, notepaper, cork, masking
// tape and rubber stamps written in a marker. Holds the palette, the three fonts, the icons,
// the generated paper surfaces, box and button styles and the shared interface theme, plus
// a few styling operations. One per interface (its caches are filled on first use and kept
// for its whole life); it holds no game state. A missing font or icon file gives none and is
// remembered as none; nothing is logged.
class UITheme {
public:
    static const glm::vec4 KRAFT, KRAFT_D, CORK, PAPER, PAPER_D, INK, INK_SOFT, TAPE, MASK, RED,
        GREEN, WARN;
    static constexpr int SURFACE_SIZE = 128;

    // `game_dir` holds "assets/ui/fonts" and "assets/ui/icons"; `sound` (may be null) plays
    // "uiHover" and "stamp"; `rng` turns the hover wiggle. Both must outlive the theme.
    UITheme(engine::ui::UiSystem& ui, std::filesystem::path game_dir, SoundSink* sound,
            engine::Rng& rng);

    // "marker", "stamp" or "mono"; none for any other kind or a missing file.
    std::shared_ptr<engine::ui::Font> font(const std::string& kind);
    // Whether "assets/ui/icons/<name>.svg" exists (cached); the picture itself comes from the
    // interface's icon cache at the drawn size.
    bool has_icon(const std::string& name);
    engine::ui::TextureRegion icon(const std::string& name, int size_px);
    // The 128 x 128 tiling paper of a kind ("kraft", "paper", "cork"; others: kraft-coloured).
    engine::render::CpuTextureRef surface(const std::string& kind);

    static engine::ui::StyleBoxRef sb_flat(glm::vec4 c, float r = 4, float mx = 14, float my = 8,
                                           float border = 0, glm::vec4 bc = glm::vec4(0));
    // Six fresh styles: "normal", "hover", "pressed", "disabled", "focus", "hover_pressed".
    static std::map<std::string, engine::ui::StyleBoxRef> button_styles(bool primary = false);
    // The shared interface theme (built once).
    engine::ui::ThemeRef get_theme();

    engine::ui::Button& compact(engine::ui::Button& b, float mx = 6, float my = 0);
    engine::ui::Button& style_button(engine::ui::Button& b, bool primary = false,
                                     const std::string& ico = {});
    // Hover animation: a small random turn and a 3 % grow while hovered (not when disabled).
    void wiggle(engine::ui::Control& c);
    engine::ui::Label& heading(engine::ui::Label& l, int size, glm::vec4 col = INK);
    std::unique_ptr<engine::ui::Label> stamp(const std::string& text, glm::vec4 col = RED,
                                             int size = 40, float rot_deg = -10.f);
    // The slam of a rubber stamp: from 2.2 x and transparent to its size, with the thud.
    void stamp_in(engine::ui::Control& c);
    std::unique_ptr<engine::ui::TextureRect> icon_rect(const std::string& name, int sz = 20,
                                                       glm::vec4 col = INK);
    // The player character's portrait, drawn once into an offscreen view of its own. The first
    // call builds the view under `host` (its picture is drawn by `world`'s renderer at the next
    // frame); later calls return the same picture while that view lives, after which the next
    // call builds a new one under the host it is given.
    engine::ui::TextureRegion portrait(engine::Node& host, engine::render::RenderWorld& world);

    // Sets both the colour and font of every state of a button's theme overrides.
    static void set_button_styles(engine::ui::Control& b,
                                  const std::map<std::string, engine::ui::StyleBoxRef>& st,
                                  const char* type = "Button");

    engine::ui::UiSystem& ui() { return _ui; }
    SoundSink* sound() const { return _sound; }
    engine::Rng& rng() { return _rng; }

    // The noise the surfaces are made of: smooth gradient noise in about -1..1.
    static float noise(int seed, float freq, float x, float y);
    static engine::render::Image make_surface(const std::string& kind);
    // A small smooth overlay for the whole screen: colour `rgb`, alpha by position (u, v in
    // 0..1), meant to be stretched over the screen with bilinear filtering.
    static engine::render::CpuTextureRef screen_gradient(
        glm::vec3 rgb, const std::function<float(float, float)>& alpha);

private:
    engine::ui::UiSystem& _ui;
    std::filesystem::path _dir;
    SoundSink* _sound;
    engine::Rng& _rng;
    engine::ui::ThemeRef _theme;
    std::map<std::string, std::shared_ptr<engine::ui::Font>> _fonts;
    std::map<std::string, bool> _icons;
    std::map<std::string, engine::render::CpuTextureRef> _surfaces;
    engine::WeakRef<PortraitView> _portrait;
};

// A paper panel: lays its children out inside its margins and paints a kind of paper behind
// them ("kraft", "paper", "cork"), with a drop shadow, optional tape strips, a push-pin and a
// torn bottom edge. The flags may change at any time; they show at the next draw.
class Card : public engine::ui::PanelContainer {
public:
    Card(UITheme& theme, std::string kind = "kraft", bool with_tape = true, float mx = 22,
         float my = 18);

    std::string kind;
    bool tape = true;
    bool pin = false;
    void set_torn(bool on);
    bool torn() const { return _torn; }
    float mx() const { return _mx; }
    float my() const { return _my; }
    // A child kept above the tape and pin (the receipt's stamps).
    engine::WeakRef<engine::ui::Control> top_layer;

    void draw(engine::ui::Canvas& canvas) override;
    void layout_children() override;

private:
    UITheme& _theme;
    float _mx, _my;
    bool _torn = false;
    engine::WeakRef<engine::ui::Control> _overlay;
};

// The decoration layer of a card (tape and pin), drawn above the card's content and
// ignoring the mouse.
class Overlay : public engine::ui::Control {
public:
    explicit Overlay(Card& card) : Control("Overlay"), card(&card) {
        mouse_filter = engine::ui::MouseFilter::ignore;
    }
    Card* card;
    void draw(engine::ui::Canvas& canvas) override;
};

}  // namespace game
