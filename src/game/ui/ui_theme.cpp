/*
 * Builds the paper-and-marker look of the interface: palette, textures, style boxes, fonts, icons
 * and small animations. Lookups for fonts, icons and surfaces fill a map on first use and answer
 * from it afterwards, misses included, while the button styles are made afresh on each call. The
 * shared theme carries the plain look, and the styling methods add overrides to single controls on
 * top of it. A Card paints a cached surface behind its children and keeps an Overlay child above
 * them, which reads the card's pin and tape flags as it draws. The portrait view belongs to the
 * host node, so the theme holds it weakly.
 */
#include "game/ui/ui_theme.h"

#include "engine/core/log.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/scene/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_system.h"
#include "game/core/sinks.h"
#include "game/ui/portrait_view.h"

namespace game {

using namespace engine::ui;
namespace fs = std::filesystem;

const glm::vec4 UITheme::KRAFT = hex_color("#c8a26b");
const glm::vec4 UITheme::KRAFT_D = hex_color("#9c7643");
const glm::vec4 UITheme::CORK = hex_color("#8a5e34");
const glm::vec4 UITheme::PAPER = hex_color("#f3ead8");
const glm::vec4 UITheme::PAPER_D = hex_color("#d9cdb3");
const glm::vec4 UITheme::INK = hex_color("#2b2118");
const glm::vec4 UITheme::INK_SOFT = hex_color("#5a4632");
const glm::vec4 UITheme::TAPE = hex_color("#e9c46a");
const glm::vec4 UITheme::MASK = hex_color("#efe3b8");
const glm::vec4 UITheme::RED = hex_color("#b8322a");
const glm::vec4 UITheme::GREEN = hex_color("#2f7d3a");
const glm::vec4 UITheme::WARN = hex_color("#8a5a00");

UITheme::UITheme(UiSystem& ui, fs::path game_dir, SoundSink* sound, engine::Rng& rng)
    : _ui(ui), _dir(std::move(game_dir)), _sound(sound), _rng(rng) {}

// The map is searched with find, so a stored null counts as an answer: a missing file or an
// unknown kind is looked up once and then stays null for the life of the theme. Callers have to
// test the result before using it.
std::shared_ptr<Font> UITheme::font(const std::string& kind) {
    auto it = _fonts.find(kind);
    if (it != _fonts.end()) return it->second;
    std::shared_ptr<Font> f;
    std::error_code ec;
    if (kind == "marker" || kind == "stamp") {
        fs::path p = _dir / (kind == "marker" ? "assets/ui/fonts/Caveat.ttf"
                                              : "assets/ui/fonts/RubikDirt.ttf");
        // The overload taking an error code does not throw, so an unreadable path counts as a
        // missing file.
        if (fs::exists(p, ec))
            f = kind == "marker" ? _ui.fonts().load(p, 700) : _ui.fonts().load(p);
        else  // asked once: the miss is kept below
            log_warn("ui", "no font file '%s': the default font stands in", p.c_str());
    } else if (kind == "mono") {
        f = _ui.fonts().mono_font();
    }
    _fonts[kind] = f;
    return f;
}

// Only a bare name reaches the disk test. An empty name, one with a slash or one containing ".."
// is refused first by the short-circuit, which keeps the lookup inside the icon folder. Both
// answers are cached, so a file added after a miss is not noticed.
bool UITheme::has_icon(const std::string& name) {
    auto it = _icons.find(name);
    if (it != _icons.end()) return it->second;
    std::error_code ec;
    bool ok = !name.empty() && name.find('/') == std::string::npos &&
              name.find("..") == std::string::npos &&
              fs::exists(_dir / "assets/ui/icons" / (name + ".svg"), ec);
    _icons[name] = ok;
    return ok;
}

// Checks the name first, so the interface's icon cache is asked only for files known to exist.
// Otherwise the caller gets an empty region.
TextureRegion UITheme::icon(const std::string& name, int size_px) {
    if (!has_icon(name)) return {};
    return _ui.icons().get(name, size_px);
}

namespace {

// Mixes seed and lattice point into repeatable bits. The arithmetic is unsigned because its
// wrap-around on overflow is defined, and negative coordinates convert to unsigned in the same
// defined way.
uint32_t hash2(int seed, int x, int y) {
    uint32_t h =
        uint32_t(seed) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Picks one of 65536 directions for a lattice point from the low 16 hash bits and returns the dot
// product with the offset from that point. The result is zero at the point itself.
float grad(int seed, int ix, int iy, float dx, float dy) {
    float a = float(hash2(seed, ix, iy) & 0xFFFF) / 65536.f * 6.2831853f;
    return std::cos(a) * dx + std::sin(a) * dy;
}

// Eases 0..1 with zero slope at both ends, so neighbouring noise cells join without visible
// creases. The ends map to themselves and 0.5 gives 0.125 * (0.5 * (3 - 15) + 10) = 0.5.
float fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

float UITheme::noise(int seed, float freq, float x, float y) {
    x *= freq, y *= freq;
    // Floor, not a plain cast, because a cast rounds towards zero. For x = -0.3 floor gives cell
    // -1 and a fraction of 0.7, where a cast would give cell 0 and a negative fraction outside the
    // range fade expects.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    float n00 = grad(seed, x0, y0, fx, fy), n10 = grad(seed, x0 + 1, y0, fx - 1, fy);
    float n01 = grad(seed, x0, y0 + 1, fx, fy - 1),
          n11 = grad(seed, x0 + 1, y0 + 1, fx - 1, fy - 1);
    float u = fade(fx), v = fade(fy);
    // Blends along x on the upper and lower cell edges first, then between those two results along
    // y.
    float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    return (a + (b - a) * v) * 1.41f;  // gradient noise peaks near +-0.707
}

// Computes the tile in floating point, then converts it to bytes. The seeds are fixed, so a kind
// looks the same on every run. An unknown kind keeps the kraft colour with seed 1 and gets no
// fibres, since those depend on the kind name.
engine::render::Image UITheme::make_surface(const std::string& kind) {
    glm::vec4 base = KRAFT;
    int seed = 1;
    if (kind == "kraft")
        seed = 7;
    else if (kind == "paper")
        base = PAPER, seed = 11;
    else if (kind == "cork")
        base = CORK, seed = 3;
    // Strengths of the coarse and the fine noise layer. The brightness shift stays within about
    // their sum: 0.06 for paper, 0.085 for kraft and 0.14 for cork.
    const float a = kind == "paper" ? 0.025f : 0.05f;
    const float b = kind == "cork" ? 0.09f : 0.035f;
    const int n = SURFACE_SIZE;
    std::vector<glm::vec4> px(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Scaling y by 0.35 stretches the coarse layer into vertical grain: a cell is about 11
            // pixels wide but 32 tall. The second layer is even speckle with cells of 2 pixels.
            float v = noise(seed, 0.09f, float(x), 0.35f * float(y)) * a +
                      noise(99, 0.5f, float(x), float(y)) * b;
            px[size_t(y) * n + x] = v > 0 ? lightened(base, v) : darkened(base, -v);
        }
    if (kind == "kraft") {
        engine::Rng rng(5);
        for (int i = 0; i < 70; ++i) {
            // The start range is written for a 128-pixel tile. With a smaller SURFACE_SIZE, sy
            // could index past the end of px.
            int sx = rng.range_int(0, 127), sy = rng.range_int(0, 127), len = rng.range_int(4, 14);
            for (int k = 0; k < len; ++k) {
                // The column wraps so that a fibre continues across the tile's side seam: one
                // starting at 125 with length 6 covers 125, 126, 127, 0, 1 and 2. Where fibres
                // cross, the pixel darkens again.
                auto& p = px[size_t(sy) * n + size_t((sx + k) % n)];
                p = darkened(p, 0.06f);
            }
        }
    }
    engine::render::Image img = engine::render::Image::filled(n, n, {0, 0, 0, 255});
    // Clamping comes before the conversion because a value outside 0..1 would not fit a byte.
    // Rounding makes 0.5 become 128 instead of 127.
    for (int i = 0; i < n * n; ++i)
        for (int c = 0; c < 4; ++c)
            img.rgba[size_t(i) * 4 + c] =
                uint8_t(std::lround(std::clamp(px[i][c], 0.f, 1.f) * 255.f));
    return img;
}

// Makes a new texture on each call, so a caller that needs it repeatedly should keep the result.
// The alpha function's result is clamped, but rgb is not and must already lie in 0..1.
engine::render::CpuTextureRef UITheme::screen_gradient(
    glm::vec3 rgb, const std::function<float(float, float)>& alpha) {
    constexpr int W = 96, H = 54;
    auto tex = std::make_shared<engine::render::CpuTexture>();
    tex->image = engine::render::Image::filled(W, H, {0, 0, 0, 0});
    // Without repeat, filtering at the screen border does not blend in the opposite edge.
    tex->repeat = false;
    tex->mipmaps = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Texel centres span the whole screen, edge to edge.
            float a = std::clamp(alpha(float(x) / (W - 1), float(y) / (H - 1)), 0.f, 1.f);
            uint8_t* p = &tex->image.rgba[(size_t(y) * W + x) * 4];
            p[0] = uint8_t(std::lround(rgb.r * 255)), p[1] = uint8_t(std::lround(rgb.g * 255));
            p[2] = uint8_t(std::lround(rgb.b * 255)), p[3] = uint8_t(std::lround(a * 255));
        }
    return tex;
}

engine::render::CpuTextureRef UITheme::surface(const std::string& kind) {
    // The reference stays valid because map entries do not move. A new entry starts null, which
    // marks a surface still to be made, and later calls share the same texture object.
    auto& slot = _surfaces[kind];
    if (!slot) {
        slot = std::make_shared<engine::render::CpuTexture>();
        slot->image = make_surface(kind);
        slot->repeat = true;
    }
    return slot;
}

StyleBoxRef UITheme::sb_flat(glm::vec4 c, float r, float mx, float my, float border, glm::vec4 bc) {
    auto s = StyleBox::flat(c, r, mx, my);
    if (border > 0) s->set_border(border, bc);
    return s;
}

// The boxes are new on each call, so a caller such as compact may change them without touching the
// shared theme or another button.
std::map<std::string, StyleBoxRef> UITheme::button_styles(bool primary) {
    const glm::vec4 base = primary ? TAPE : MASK;
    auto make = [&](glm::vec4 fill, float shadow, glm::vec2 off) {
        // Primary and plain buttons differ here only in vertical margin, 9 against 6. The focus
        // box below repeats the same margins.
        auto s = sb_flat(fill, 2, 16, primary ? 9 : 6);
        s->shadow_color = glm::vec4(0, 0, 0, 0.28f);
        s->shadow_size = shadow;
        s->shadow_offset = off;
        s->border_width = {0, 0, 0, 2};
        s->border_color = darkened(base, 0.25f);
        return s;
    };
    std::map<std::string, StyleBoxRef> out;
    out["normal"] = make(base, 3, {1, 3});
    out["hover"] = make(lightened(base, 0.12f), 5, {2, 5});
    out["pressed"] = make(darkened(base, 0.12f), 1, {0, 1});
    out["hover_pressed"] = make(darkened(base, 0.12f), 1, {0, 1});
    // Disabled fades the fill to 0.45 alpha and drops the shadow, so the button looks flat and out
    // of reach.
    auto dis = make(with_alpha(darkened(base, 0.05f), 0.45f), 0, {0, 0});
    dis->shadow_color = glm::vec4(0);
    out["disabled"] = dis;
    auto focus = sb_flat(glm::vec4(0), 2, 16, primary ? 9 : 6, 2, lightened(INK, 0.2f));
    // Only the outline is painted, so the focus box does not cover the state it is combined with.
    focus->draw_center = false;
    out["focus"] = focus;
    return out;
}

// Stores the boxes as overrides on this one control. The type has to be the one the control looks
// its styles up under, which is why callers pass theme_type(). The boxes are shared by reference,
// not cloned.
void UITheme::set_button_styles(Control& b, const std::map<std::string, StyleBoxRef>& st,
                                const char* type) {
    auto o = b.overrides();
    for (auto& [k, v] : st) o->set_stylebox(type, k, v);
}

// Fills a local theme and stores it only when complete. The defaults are copied into a new object,
// so entries set here do not replace those of the interface's own theme. Later calls return the
// same object, and a change to it reaches every user.
ThemeRef UITheme::get_theme() {
    if (_theme) return _theme;
    auto t = std::make_shared<Theme>();
    // Start from the interface's neutral look so every type has a fallback, then repaint.
    if (auto& d = _ui.default_theme()) *t = *d;
    for (const char* type : {"Button", "OptionList"}) {
        for (auto& [k, v] : button_styles(false)) t->set_stylebox(type, k, v);
        for (const char* c : {"font_color", "font_hover_color", "font_pressed_color",
                              "font_focus_color", "font_hover_pressed_color"})
            t->set_color(type, c, INK);
        t->set_color(type, "font_disabled_color", lightened(INK, 0.35f));
        t->set_color(type, "icon_color", INK);
        t->set_color(type, "icon_disabled_color", lightened(INK, 0.4f));
        t->set_constant(type, "h_separation", 8);
        t->set_constant(type, "icon_max_width", 26);
    }
    t->set_color("Label", "font_color", INK);
    t->set_color("RichText", "default_color", INK);
    t->set_color("RichText", "font_color", INK);
    t->set_color("CheckBox", "font_color", INK);
    t->set_color("CheckBox", "check_color", INK);
    t->set_color("CheckBox", "box_color", PAPER);
    t->set_color("CheckBox", "box_border_color", INK_SOFT);
    for (const char* k : {"normal", "hover", "pressed", "focus", "hover_pressed"})
        t->set_stylebox("CheckBox", k, StyleBox::empty());
    auto field = sb_flat(PAPER, 2, 10, 6);
    field->border_width = {0, 0, 0, 2};
    field->border_color = INK_SOFT;
    auto field_focus = sb_flat(PAPER, 2, 10, 6);
    field_focus->border_width = {0, 0, 0, 3};
    field_focus->border_color = INK;
    // One box serves both states, so editing it later would change normal and read-only fields
    // together.
    t->set_stylebox("TextField", "normal", field);
    t->set_stylebox("TextField", "read_only", field);
    t->set_stylebox("TextField", "focus", field_focus);
    t->set_color("TextField", "font_color", INK);
    t->set_color("TextField", "placeholder_color", lightened(INK, 0.45f));
    t->set_color("TextField", "caret_color", INK);
    t->set_color("TextField", "selection_color", TAPE);
    t->set_stylebox("Popup", "panel", sb_flat(PAPER, 3, 8, 6, 1, PAPER_D));
    t->set_stylebox("Popup", "hover", sb_flat(TAPE, 2, 8, 4));
    t->set_color("Popup", "font_color", INK);
    t->set_color("Popup", "font_hover_color", INK);
    t->set_stylebox("Tooltip", "panel", sb_flat(PAPER, 3, 8, 5, 1, INK_SOFT));
    t->set_color("Tooltip", "font_color", INK);
    t->set_stylebox("Slider", "slider", sb_flat(darkened(KRAFT_D, 0.2f), 3, 0, 3));
    t->set_stylebox("Slider", "grabber_area", sb_flat(darkened(TAPE, 0.1f), 3, 0, 3));
    t->set_stylebox("Slider", "grabber_area_highlight", sb_flat(darkened(TAPE, 0.1f), 3, 0, 3));
    t->set_color("Slider", "grabber_color", INK);
    t->set_color("ScrollPane", "bar_color", with_alpha(INK_SOFT, 0.5f));
    t->set_stylebox("PanelContainer", "panel", StyleBox::empty());
    _theme = t;
    return t;
}

// Gives the button its own plain boxes with tighter margins. The same names are overridden as for
// a primary button, so calling this after primary styling replaces that look.
Button& UITheme::compact(Button& b, float mx, float my) {
    auto st = button_styles(false);
    for (auto& [k, s] : st) s->set_content_margins(mx, my, mx, my);
    set_button_styles(b, st, b.theme_type());
    return b;
}

// A plain button gets no style overrides and follows the shared theme; only a primary one carries
// its own boxes and marker font. A missing font or icon leaves the button's present one in place.
Button& UITheme::style_button(Button& b, bool primary, const std::string& ico) {
    if (primary) {
        set_button_styles(b, button_styles(true), b.theme_type());
        if (auto f = font("marker")) b.font = f;
    }
    if (!ico.empty() && has_icon(ico)) b.set_icon_name(ico);
    wiggle(b);
    return b;
}

// The hover handler captures the theme for its random source and sound, so the theme has to
// outlive the control's signals. The control itself is held weakly and tested on each event.
void UITheme::wiggle(Control& c) {
    c.pivot_follows_center = true;
    engine::WeakRef<Control> ref(&c);
    c.mouse_entered.connect(&c, [this, ref] {
        Control* ctl = ref.get();
        if (!ctl || is_control_disabled(*ctl)) return;
        float ang = glm::radians(float(_rng.range(-1.6, 1.6)));
        tween_rotation(*ctl, ang, 0.16, engine::Ease::out_back);
        tween_scale(*ctl, glm::vec2(1.03f), 0.16, engine::Ease::out_back);
        if (_sound) _sound->play("uiHover");
    });
    // No disabled test here, unlike on entry: a control disabled while hovered must still turn and
    // shrink back to rest.
    c.mouse_exited.connect(&c, [ref] {
        Control* ctl = ref.get();
        if (!ctl) return;
        tween_rotation(*ctl, 0, 0.14);
        tween_scale(*ctl, glm::vec2(1), 0.14);
    });
}

Label& UITheme::heading(Label& l, int size, glm::vec4 col) {
    if (auto f = font("marker")) l.font = f;
    l.font_size = size;
    l.font_color = col;
    return l;
}

// The caller owns the label. It ignores the mouse so that controls beneath it stay clickable, and
// it turns about its centre.
std::unique_ptr<Label> UITheme::stamp(const std::string& text, glm::vec4 col, int size,
                                      float rot_deg) {
    auto l = std::make_unique<Label>(text, "Stamp");
    if (auto f = font("stamp")) l->font = f;
    l->font_size = size;
    l->font_color = with_alpha(col, 0.85f);
    l->outline_color = with_alpha(col, 0.35f);
    l->outline_size = 2;
    l->set_rotation_degrees(rot_deg);
    l->pivot_follows_center = true;
    l->mouse_filter = MouseFilter::ignore;
    return l;
}

// Call this once the control has its size, because the pivot is taken from it at once. Scale and
// alpha are set to their start values before the tweens begin. Alpha finishes at 0.12 s and scale
// at 0.18 s, so the stamp is opaque before it lands.
void UITheme::stamp_in(Control& c) {
    c.pivot_follows_center = true;
    c.pivot = c.size() * 0.5f;
    c.scale = glm::vec2(2.2f);
    c.modulate.a = 0;
    tween_scale(c, glm::vec2(1), 0.18, engine::Ease::in_quad);
    tween_alpha(c, 1, 0.12, engine::Ease::in_quad);
    if (_sound) _sound->play("stamp");
}

// A missing icon still yields a rectangle of the requested size, so the row around it keeps its
// layout.
std::unique_ptr<TextureRect> UITheme::icon_rect(const std::string& name, int sz, glm::vec4 col) {
    auto r = std::make_unique<TextureRect>("Icon");
    if (has_icon(name)) r->icon = name;
    r->set_custom_minimum_size(glm::vec2(float(sz)));
    r->stretch = TextureRect::Stretch::keep_aspect_centered;
    r->tint = col;
    r->expand = true;
    r->size_flags_v = size_flags::SHRINK_CENTER;
    r->mouse_filter = MouseFilter::ignore;
    return r;
}

// The empty style box only carries the margins, since draw paints the paper itself. The overlay is
// created as a child and the card keeps just a weak reference to it.
Card::Card(UITheme& theme, std::string kind_, bool with_tape, float mx, float my)
    : PanelContainer("Card"),
      kind(std::move(kind_)),
      tape(with_tape),
      _theme(theme),
      _mx(mx),
      _my(my) {
    auto st = StyleBox::empty();
    st->set_content_margins(mx, my, mx, my);
    style = st;
    _overlay = engine::WeakRef<Control>(make_child<Overlay>(*this));
}

// Always starts from the stored margin, so repeated calls do not add up. The extra 10 pixels keep
// content clear of the 8-pixel strip that draw turns into teeth.
void Card::set_torn(bool on) {
    _torn = on;
    style->set_content_margins(_mx, _my, _mx, on ? _my + 10 : _my);
}

void Card::layout_children() {
    // The overlay stays the last child, so it draws above whatever was added since.
    if (Control* o = _overlay.get())
        if (child_count() > 0 && child(child_count() - 1) != o) move_child(o, child_count() - 1);
    // Runs after the overlay's move, so the final order is content, overlay, top layer. A top
    // layer that is not a direct child of this card is left alone.
    if (Control* t = top_layer.get())
        if (t->parent() == this && child(child_count() - 1) != t) move_child(t, child_count() - 1);
    PanelContainer::layout_children();
}

void Card::draw(Canvas& cv) {
    const glm::vec2 s = size();
    const float W = s.x, H = s.y;
    cv.draw_rect({{5, 8}, s}, glm::vec4(0, 0, 0, 0.32f));
    cv.draw_rect({{2, 3}, s}, glm::vec4(0, 0, 0, 0.22f));
    auto tex = TextureRegion::whole(_theme.surface(kind));
    if (!_torn) {
        cv.draw_texture_tiled({{0, 0}, s}, tex);
        glm::vec4 edge = kind == "kraft"   ? UITheme::KRAFT_D
                         : kind == "paper" ? UITheme::PAPER_D
                         : kind == "cork"  ? darkened(UITheme::CORK, 0.3f)
                                           : UITheme::KRAFT_D;
        cv.draw_rect_outline({{0, 0}, s}, edge, 2);
        if (kind == "kraft") cv.draw_rect({{0, 26}, {W, 1}}, with_alpha(UITheme::KRAFT_D, 0.25f));
        return;
    }
    cv.draw_texture_tiled({{0, 0}, {W, std::max(0.f, H - 8)}}, tex);
    const glm::vec4 strip = kind == "paper" ? UITheme::PAPER : UITheme::KRAFT;
    // Outlines the torn edge with a point every 9 pixels, alternating between H and H - 8, the
    // last one cut to W. At W = 20 the points after the start are (9, H), (18, H - 8) and (20, H).
    // The closing point at W gives a low last point the right neighbour its triangle needs.
    std::vector<glm::vec2> pts{{0, H - 8}};
    bool low = true;
    for (float x = 9;; x += 9) {
        float px = std::min(x, W);
        pts.push_back({px, low ? H : H - 8});
        low = !low;
        if (px >= W) break;
    }
    pts.push_back({W, H - 8});
    // Each tooth is its own triangle: the outline is not convex.
    for (size_t i = 1; i + 1 < pts.size(); ++i)
        if (pts[i].y == H) cv.draw_polygon({pts[i - 1], pts[i], pts[i + 1]}, strip);
}

void Overlay::draw(Canvas& cv) {
    if (!card) return;
    // Placed across the overlay's own width (the card's inner width), so both strips and
    // the pin sit symmetrically on the card.
    const float W = size().x;
    if (card->pin) {
        cv.draw_circle({W / 2 + 1, 8}, 7, glm::vec4(0, 0, 0, 0.35f));
        cv.draw_circle({W / 2, 6}, 7, UITheme::RED);
        cv.draw_circle({W / 2 - 2, 4}, 2.5f, glm::vec4(1, 1, 1, 0.5f));
    }
    if (!card->tape) return;
    // Draws a 70 by 22 strip centred on c. Points are rotated first and the offset is added
    // afterwards, so the shadow falls the same way on both strips despite their opposite tilt.
    auto strip = [&](glm::vec2 c, float deg) {
        const float a = glm::radians(deg), ca = std::cos(a), sa = std::sin(a);
        auto at = [&](glm::vec2 p) {
            return c + glm::vec2(p.x * ca - p.y * sa, p.x * sa + p.y * ca);
        };
        auto rect = [&](glm::vec2 off, glm::vec4 col) {
            cv.draw_polygon({at(glm::vec2(-35, -11) + off), at(glm::vec2(35, -11) + off),
                             at(glm::vec2(35, 11) + off), at(glm::vec2(-35, 11) + off)},
                            col);
        };
        rect({1, 2}, glm::vec4(0, 0, 0, 0.12f));
        rect({0, 0}, with_alpha(UITheme::MASK, 0.82f));
        for (int i = 0; i < 4; ++i)
            cv.draw_line(at({-35.f + 4 + 2 * i, -11}), at({-35.f + 2 + 2 * i, 11}),
                         glm::vec4(1, 1, 1, 0.12f), 1);
    };
    strip({10, 4}, -38);
    strip({W - 10, 4}, 38);
}

// While the view lives, host and world are ignored and the same picture is returned. When the host
// has destroyed it, the weak reference reads null and a new view is built.
engine::ui::TextureRegion UITheme::portrait(engine::Node& host,
                                            engine::render::RenderWorld& world) {
    PortraitView* view = _portrait.get();
    if (!view) {
        view = host.make_child<PortraitView>(world, _dir / "assets/characters/hobo.glb");
        _portrait = engine::WeakRef<PortraitView>(view);
    }
    engine::ui::TextureRegion r = engine::ui::TextureRegion::whole(view->texture());
    r.size = glm::vec2(PortraitView::SIZE);
    // A drawn picture's first row is its bottom one.
    r.uv0 = {0.0f, 1.0f};
    r.uv1 = {1.0f, 0.0f};
    return r;
}

}  // namespace game
