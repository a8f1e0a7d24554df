/*
 * Keeps paintable walls as three parallel records: a CPU image that is shown, a grid of cells that
 * is counted, and a mesh of quads around the doors and windows. A stroke finds its wall with
 * `surface_at`, blends the roller's mark into the image and writes the colour's index into the
 * cells under it. Coverage is read from the cells alone, so stains and blending do not affect it.
 * `update` passes changed images on at intervals, which lets many strokes share one upload. Walls
 * must be added before strokes can land.
 */
#include "game/systems/paint_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "game/core/game.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/core/paint_colors.h"

namespace game {

namespace {

using engine::render::Image;

// Fewer than six digits give white; six characters that are not hex parse as 0, which is black.
// "#d8cfb8" becomes 216, 207, 184.
glm::u8vec3 hex_rgb(const std::string& hex) {
    // The paint table and the stains are authored as 8-bit sRGB: blend in those values.
    std::string h = hex.size() && hex[0] == '#' ? hex.substr(1) : hex;
    unsigned v = 0xffffff;
    if (h.size() >= 6) v = unsigned(std::strtoul(h.substr(0, 6).c_str(), nullptr, 16));
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// Pixels outside the image are skipped, so callers may pass shapes that hang over an edge. `a` is
// a share from 0 to 1: a channel at 216 blended toward 70 at 0.25 gives 179.5, stored as 180.
void blend_px(Image& img, int x, int y, glm::u8vec3 c, double a) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(p[k] + (double(c[k]) - p[k]) * a));
    p[3] = 255;
}

// Clips first, so a rectangle wholly off the image gives empty loops.
void blend_rect(Image& img, int x0, int y0, int w, int h, glm::u8vec3 c, double a) {
    int xa = std::max(0, x0), ya = std::max(0, y0);
    int xb = std::min(img.width, x0 + w), yb = std::min(img.height, y0 + h);
    for (int y = ya; y < yb; ++y)
        for (int x = xa; x < xb; ++x) blend_px(img, x, y, c, a);
}

// ceil that forgives the rounding of sizes that are whole numbers of cells (2.8 / 0.2).
int cells_for(double size) {
    return std::max(1, int(std::ceil(size / PaintSystem::CELL - 1e-9)));
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

int PaintSurface::valid_count() const {
    return int(std::count(valid.begin(), valid.end(), uint8_t(1)));
}

PaintSystem::PaintSystem(SimEnv env) : engine::Node("Paint"), _env(env) {
    set_fixed_processing(false);
}

PaintSystem::~PaintSystem() {
    if (!_env.render) return;
    for (PaintSurface& s : _surfaces) _env.render->remove_mesh(s.mesh_id);
}

// Runs once; a second call would stack duplicate walls in the same planes. On each wall `u_dir`
// crossed with up gives `normal`, which the quads' winding relies on. Openings are measured along
// `u_dir`, so on the front wall, which runs toward -x from 14.7, the window from 1.6 to 4.0 spans
// x 13.1 to 10.7.
void PaintSystem::build_hall() {
    if (_built) return;
    _built = true;
    const float y0 = L::APT_Y;
    const double h = L::CEIL;
    add_surface({.id = "front",
                 .origin = {14.7f, y0, -18.303f},
                 .u_dir = {-1, 0, 0},
                 .normal = {0, 0, -1},
                 .length = 8.44,
                 .height = h,
                 .openings = {{1.6, 4.0, 0.85, 2.35}, {4.3, 5.2, 0, 2.2}, {5.9, 7.7, 0.85, 2.35}}});
    add_surface({.id = "east",
                 .origin = {14.697f, y0, -24.94f},
                 .u_dir = {0, 0, 1},
                 .normal = {-1, 0, 0},
                 .length = 6.64,
                 .height = h});
    add_surface({.id = "back",
                 .origin = {6.26f, y0, -24.937f},
                 .u_dir = {1, 0, 0},
                 .normal = {0, 0, 1},
                 .length = 8.44,
                 .height = h,
                 .openings = {{0.74, 1.64, 0, 2.1}, {5.14, 6.14, 0, 2.1}}});
    add_surface({.id = "west",
                 .origin = {6.263f, y0, -18.3f},
                 .u_dir = {0, 0, -1},
                 .normal = {1, 0, 0},
                 .length = 6.64,
                 .height = h,
                 .openings = {{3.7, 5.3, 0, 2.3}},
                 .carpet_mark = true});
}

PaintSurface& PaintSystem::add_surface(const SurfaceOptions& o) {
    PaintSurface s;
    s.id = o.id;
    s.origin = o.origin;
    // A direction too short to normalize falls back to a fixed axis, since dividing by its length
    // would put NaN into each vertex and hit test.
    s.u_dir = glm::length(o.u_dir) > 1e-6f ? glm::normalize(o.u_dir) : glm::vec3(1, 0, 0);
    s.normal = glm::length(o.normal) > 1e-6f ? glm::normalize(o.normal) : glm::vec3(0, 0, 1);
    s.length = std::isfinite(o.length) ? std::clamp(o.length, CELL, 100.0) : CELL;
    s.height = std::isfinite(o.height) ? std::clamp(o.height, CELL, 20.0) : CELL;
    s.openings = o.openings;
    // `_build_mesh` sweeps the wall from left to right and needs the openings ordered by their
    // start.
    std::sort(s.openings.begin(), s.openings.end(),
              [](const WallOpening& a, const WallOpening& b) { return a.u0 < b.u0; });

    s.tex = std::make_shared<engine::render::CpuTexture>();
    int w = int(std::lround(s.length * PPM)), h = int(std::lround(s.height * PPM));
    s.tex->image = Image::filled(w, h, {216, 207, 184, 255});
    _paint_wallpaper(s.tex->image, o.carpet_mark);
    s.mat = std::make_shared<engine::render::MaterialDesc>();
    s.mat->name = "paint_" + s.id;
    s.mat->albedo_texture = s.tex;
    s.mat->roughness = 0.85f;

    s.nu = cells_for(s.length);
    s.nv = cells_for(s.height);
    // -1 marks an unpainted cell; painted ones hold an index into the paint colours.
    s.cells.assign(size_t(s.nu) * size_t(s.nv), -1);
    s.valid.assign(s.cells.size(), 0);
    for (int j = 0; j < s.nv; ++j)
        for (int i = 0; i < s.nu; ++i) {
            // A cell counts if its centre is on the wall and outside the openings. With 0.2 m
            // cells, a length of 8.44 gives 43 columns, but the last centre lies at 8.5, so that
            // column is left out and full coverage stays reachable.
            double cu = (i + 0.5) * CELL, cv = (j + 0.5) * CELL;
            if (cu > s.length || cv > s.height) continue;
            bool hole = std::any_of(s.openings.begin(), s.openings.end(),
                                    [&](const WallOpening& op) { return op.contains(cu, cv); });
            if (!hole) s.valid[size_t(j) * size_t(s.nu) + size_t(i)] = 1;
        }

    _build_mesh(s);
    _surfaces.push_back(std::move(s));
    return _surfaces.back();
}

void PaintSystem::_paint_wallpaper(Image& img, bool carpet_mark) {
    const int W = img.width, H = img.height;
    // The world's wallpaper, one metre to a 64-pixel tile, repeated from the top left.
    Image tile = Image::filled(PPM, PPM, {216, 207, 184, 255});
    if (_env.mats) {
        if (auto m = _env.mats->find("wpHall");
            m && m->albedo_texture && !m->albedo_texture->image.empty()) {
            const Image& src = m->albedo_texture->image;
            // Nearest-pixel resampling to the tile size, whatever the source's size: for a
            // 256-pixel source, column 10 of 64 reads column 40.
            for (int y = 0; y < PPM; ++y)
                for (int x = 0; x < PPM; ++x)
                    tile.set_pixel(x, y, src.pixel(x * src.width / PPM, y * src.height / PPM));
        }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) img.set_pixel(x, y, tile.pixel(x % PPM, y % PPM));

    // Row 0 is the top of the wall, so this darkens a strip along the floor.
    blend_rect(img, 0, H - 10, W, 10, {70, 50, 30}, 0.25);
    if (carpet_mark)
        blend_rect(img, int(0.1 * W), int(0.12 * H), int(0.35 * W), int(0.5 * H), {255, 245, 210},
                   0.28);
    // Six round stains in random places, centred in the upper four fifths. Each fades linearly,
    // from 0.18 at the centre through 0.09 halfway to nothing at the rim; parts beyond the image
    // are dropped by `blend_px`.
    for (int k = 0; k < 6; ++k) {
        double cx = _env.rng.range(0.0, W), cy = _env.rng.range(0.0, 0.8 * H),
               r = _env.rng.range(20.0, 60.0);
        for (int y = int(cy - r); y <= int(cy + r); ++y)
            for (int x = int(cx - r); x <= int(cx + r); ++x) {
                double d = std::hypot(x - cx, y - cy);
                if (d < r) blend_px(img, x, y, {110, 85, 45}, 0.18 * (1.0 - d / r));
            }
    }
}

void PaintSystem::_build_mesh(PaintSurface& s) {
    // `c` is how far along the wall the quads already reach. Each opening adds the full-height
    // stretch before it, then the parts below and above it. A window from 1.6 to 4.0 at heights
    // 0.85 to 2.35 gives a piece from 0 to 1.6, a sill piece and a lintel piece, and moves `c` to
    // 4.0.
    double c = 0.0;
    auto piece = [&](double u0, double u1, double v0, double v1) {
        if (u1 - u0 > 1e-6 && v1 - v0 > 1e-6) s.pieces.push_back({u0, u1, v0, v1});
    };
    for (const WallOpening& op : s.openings) {
        double u0 = std::clamp(op.u0, 0.0, s.length), u1 = std::clamp(op.u1, 0.0, s.length);
        if (u0 > c) piece(c, u0, 0, s.height);
        // Starting at the larger of `u0` and `c` keeps overlapping openings from laying two quads
        // over the same strip.
        if (op.v0 > 0) piece(std::max(u0, c), u1, 0, std::min(op.v0, s.height));
        if (op.v1 < s.height) piece(std::max(u0, c), u1, std::max(op.v1, 0.0), s.height);
        c = std::max(c, u1);
    }
    if (c < s.length) piece(c, s.length, 0, s.height);

    engine::render::MeshSurface surf;
    const glm::vec3 up(0, 1, 0);
    // Two millimetres off the plane, so the paint does not flicker against a wall surface lying in
    // it.
    const glm::vec3 lift = s.normal * 0.002f;
    for (const auto& p : s.pieces) {
        auto at = [&](double u, double v) {
            return s.origin + s.u_dir * float(u) + up * float(v) + lift;
        };
        // One texture spans the whole wall, openings included, so pieces line up without seams.
        // The vertical is flipped because heights grow upward and image rows downward; `stroke`
        // uses the same flip.
        auto uv = [&](double u, double v) {
            return glm::vec2(float(u / s.length), float(1.0 - v / s.height));
        };
        uint32_t base = uint32_t(surf.positions.size());
        const double us[4] = {p.u0, p.u1, p.u1, p.u0}, vs[4] = {p.v0, p.v0, p.v1, p.v1};
        for (int k = 0; k < 4; ++k) {
            surf.positions.push_back(at(us[k], vs[k]));
            surf.normals.push_back(s.normal);
            surf.uvs.push_back(uv(us[k], vs[k]));
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) surf.indices.push_back(base + i);
    }
    surf.material = s.mat;
    surf.material_name = s.mat->name;
    s.mesh = std::make_shared<engine::render::MeshData>();
    s.mesh->name = "paint_" + s.id;
    s.mesh->surfaces.push_back(std::move(surf));
    // Without a renderer the image, grid and mesh data still exist, so painting and coverage work
    // the same.
    if (_env.render) s.mesh_id = _env.render->add_mesh({.mesh = s.mesh, .material = s.mat});
}

// Returns the first wall whose plane, extent and facing fit the point; a hit inside an opening
// does not count. A zero normal skips the facing test, otherwise it must lie within 60 degrees of
// the wall's.
std::optional<PaintSystem::WallHit> PaintSystem::surface_at(const glm::vec3& point,
                                                            const glm::vec3& normal) {
    if (!finite(point) || !finite(normal)) return std::nullopt;
    glm::vec3 n = glm::length(normal) > 1e-6f ? glm::normalize(normal) : glm::vec3(0.0f);
    for (PaintSurface& s : _surfaces) {
        glm::vec3 d = point - s.origin;
        if (std::abs(glm::dot(d, s.normal)) > PLANE_TOL) continue;
        if (glm::length(n) > 0.0f && glm::dot(n, s.normal) < 0.5f) continue;
        double u = glm::dot(d, s.u_dir), v = d.y;
        if (u < 0 || u > s.length || v < 0 || v > s.height) continue;
        if (std::any_of(s.openings.begin(), s.openings.end(),
                        [&](const WallOpening& op) { return op.contains(u, v); }))
            continue;
        return WallHit{&s, u, v};
    }
    return std::nullopt;
}

// True means the wall's image was marked, even if the colour is unknown and no cell changed.
bool PaintSystem::stroke(const glm::vec3& point, const glm::vec3& normal,
                         const std::string& color_id, double amount) {
    auto hit = surface_at(point, normal);
    if (!hit) return false;
    if (!std::isfinite(amount)) amount = 0.0;
    amount = std::clamp(amount, 0.0, 1.0);
    PaintSurface& s = *hit->s;
    Image& img = s.tex->image;
    double px = hit->u * PPM, py = (s.height - hit->v) * PPM;
    // The roller is 0.4 x 0.5 m: 25.6 x 32 pixels, cut to whole pixels.
    int x0 = int(px - 12.8), y0 = int(py - 16.0);
    // Opacity runs from 0.55 at amount 0 to 0.95 at 1, so some of the old surface shows through
    // even a full stroke.
    blend_rect(img, x0, y0, 25, 32, hex_rgb(PaintColors::hex(color_id)), 0.55 + 0.4 * amount);
    // Faint dark and light streaks, alternating, give the mark a rolled texture.
    for (int k = 0; k < 4; ++k) {
        int sx = int(px - 12.8 + _env.rng.range(0.0, 25.6));
        blend_rect(img, sx, y0, 2, 32, k % 2 == 0 ? glm::u8vec3(0) : glm::u8vec3(255), 0.12);
    }
    s.changed = true;

    // An unknown colour leaves the grid alone: it must never turn painted cells back into
    // unpainted ones, which would lower the coverage of paint that is still on the wall.
    int ci = PaintColors::index(color_id);
    if (ci < 0) return true;
    // Each cell the roller's 0.4 x 0.5 m area touches takes the colour, even if only partly
    // covered, and the latest stroke wins. With 0.2 m cells, a hit at u 1.1, v 1.5 fills columns 4
    // to 6 and rows 6 to 8. Cells in openings may be written too, but the valid mask keeps them
    // out of the counts.
    int i0 = std::clamp(int(std::floor((hit->u - 0.2) / CELL)), 0, s.nu - 1);
    int i1 = std::clamp(int(std::floor((hit->u + 0.2) / CELL)), 0, s.nu - 1);
    int j0 = std::clamp(int(std::floor((hit->v - 0.25) / CELL)), 0, s.nv - 1);
    int j1 = std::clamp(int(std::floor((hit->v + 0.25) / CELL)), 0, s.nv - 1);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) s.cells[size_t(j) * size_t(s.nu) + size_t(i)] = ci;
    return true;
}

// Share of the valid cells, from 0 to 1; an unknown colour or a system without walls gives 0.
double PaintSystem::coverage(const std::string& color_id) const {
    int ci = PaintColors::index(color_id);
    int total = 0, hit = 0;
    for (const PaintSurface& s : _surfaces)
        for (size_t k = 0; k < s.cells.size(); ++k) {
            if (!s.valid[k]) continue;
            ++total;
            hit += ci >= 0 && s.cells[k] == ci;
        }
    return total ? double(hit) / total : 0.0;
}

// Unpainted cells are not wrong, so this and `coverage` add up to less than 1 until the walls are
// fully painted. For an unknown colour, each painted cell counts as wrong.
double PaintSystem::wrong_coverage(const std::string& color_id) const {
    int ci = PaintColors::index(color_id);
    int total = 0, hit = 0;
    for (const PaintSurface& s : _surfaces)
        for (size_t k = 0; k < s.cells.size(); ++k) {
            if (!s.valid[k]) continue;
            ++total;
            hit += s.cells[k] >= 0 && s.cells[k] != ci;
        }
    return total ? double(hit) / total : 0.0;
}

int PaintSystem::valid_cells() const {
    int n = 0;
    for (const PaintSurface& s : _surfaces) n += s.valid_count();
    return n;
}

// The clock restarts only after an upload, so the first stroke after a quiet spell shows at the
// next update, while continuous painting is held to one upload per gap.
void PaintSystem::update(double dt) {
    if (std::isfinite(dt) && dt > 0) _clock += dt;
    if (_clock <= UPLOAD_GAP) return;
    bool any = false;
    for (PaintSurface& s : _surfaces)
        if (s.changed) {
            s.tex->touch();
            s.changed = false;
            any = true;
        }
    if (any) _clock = 0.0;
}

// `wrong` is only echoed as a name; "wrong_coverage" is measured against `ordered` and takes in
// each other colour.
engine::json PaintSystem::dump_state(const std::string& ordered, const std::string& wrong) const {
    engine::json walls = engine::json::array();
    int painted = 0;
    for (const PaintSurface& s : _surfaces) {
        int n = 0;
        for (size_t k = 0; k < s.cells.size(); ++k) n += s.valid[k] && s.cells[k] >= 0;
        painted += n;
        walls.push_back({{"id", s.id}, {"valid", s.valid_count()}, {"painted", n}});
    }
    return {{"color", ordered},       {"coverage", coverage(ordered)},
            {"wrong", wrong},         {"wrong_coverage", wrong_coverage(ordered)},
            {"valid", valid_cells()}, {"painted", painted},
            {"walls", walls}};
}

void PaintSystem::add_dump_section(engine::StateDump& dump) {
    // The order's colours are read when the section is dumped, not when it is registered, so a
    // later change of order shows up.
    dump.add_section(
        "paint", [this] { return dump_state(_env.game.order.color, _env.game.order.wrong); }, this);
}

}  // namespace game
