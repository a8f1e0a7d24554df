/*
 * Keeps a volume of water for each room and derives from it the wet floor area, the spill into
 * neighbouring rooms and the drawn puddle. Water enters through add(), which changes the volume
 * and, on a nearly dry floor, the puddle's centre; the next update() moves water between rooms,
 * evaporates some and sets the radius that wet_at() and the picture use. Adjacency lists hold
 * indices into the room vector, so its order must not change after construction. Without a render
 * world the same simulation runs and nothing is drawn.
 */
#include "game/systems/water_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math.h"
#include "engine/core/state_dump.h"
#include "engine/render/mesh_builder.h"

namespace game {

namespace {

constexpr float SHRINK = 0.08f;

// The adjacency of the flat's rooms through their doorways, in the order of KEYS.
const std::array<std::vector<const char*>, 5> ADJ{
    {{"entrance"}, {"bathroom", "hall"}, {"entrance", "kitchen", "wardrobe"}, {"hall"}, {"hall"}}};

// A room with an extra rectangle gets the box around both, so a gap between the two counts as
// floor too.
Rect flood_rect(const Room& room) {
    Rect r = room.rect;
    if (room.extra) {
        r.x0 = std::min(r.x0, room.extra->x0);
        r.x1 = std::max(r.x1, room.extra->x1);
        r.z0 = std::min(r.z0, room.extra->z0);
        r.z1 = std::max(r.z1, room.extra->z1);
    }
    r = {r.x0 + SHRINK, r.x1 - SHRINK, r.z0 + SHRINK, r.z1 - SHRINK};
    // The entrance's nook by the bathroom door starts a little further in.
    if (room.key == "entrance") r.x0 = 2.2f;
    return r;
}

// A cheap smooth noise over the puddle texture (value noise on a 8 x 8 lattice).
double lattice(int x, int y) {
    // Unsigned arithmetic wraps by definition, and a lattice point gives the same value on every
    // call, so neighbouring cells meet without a seam.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffffu) / 65535.0;
}

double value_noise(double u, double v) {
    // Floor rather than a plain cast keeps the fractions in 0..1 for negative coordinates as well.
    int x = int(std::floor(u)), y = int(std::floor(v));
    double fx = u - x, fy = v - y;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = lattice(x, y), b = lattice(x + 1, y), c = lattice(x, y + 1),
           d = lattice(x + 1, y + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// The puddle's cover over its unit disc: full in the middle, thinning out in uneven fingers
// toward the rim (so the disc never shows a hard, compass-drawn edge). 0..1.
double puddle_cover(double lx, double lz) {
    double r = std::hypot(lx, lz);
    double wobble = 0.16 * (value_noise(lx * 3.0 + 11.0, lz * 3.0 + 5.0) - 0.5);
    // The wobble lies within ±0.08, so the fade starts at a distance between 0.70 and 0.86 from
    // the centre, depending on the direction. At r = 0.5 the quotient is at least 1.9 and clamps
    // to 1.
    double edge = std::clamp((1.0 - r + wobble) / 0.22, 0.0, 1.0);
    edge = edge * edge * (3 - 2 * edge);
    double film = 0.8 + 0.2 * value_noise(lx * 6.0 + 3.0, lz * 6.0 + 17.0);
    return edge * film;
}

}  // namespace

double FloodRoom::wet_area() const {
    // Ten units wet 2.2 m². On a 10 m² floor the area stops growing at 11 m², reached with 50
    // units, but the volume can rise further, and that surplus has to drain before the floor
    // starts to dry.
    return std::min(WaterSystem::MAX_WET * area, WaterSystem::UNIT_AREA * vol);
}

WaterSystem::WaterSystem(engine::render::RenderWorld* render) : _render(render) {
    if (_render) {
        // The side of 2 matches the unit disc of puddle_cover(), so _place_puddle() can scale by
        // the radius directly.
        _plane = engine::render::make_mesh(engine::render::make_plane({2, 2}), nullptr, "puddle");
        // The cover thins the water's colour (albedo alpha) and its reflection (occlusion)
        // together toward the rim.
        const int N = 128;
        _mask = std::make_shared<engine::render::CpuTexture>();
        _orm = std::make_shared<engine::render::CpuTexture>();
        _mask->image = engine::render::Image::filled(N, N, {255, 255, 255, 0});
        _orm->image = engine::render::Image::filled(N, N, {0, 255, 255, 255});
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                double lx = (x + 0.5) / N * 2.0 - 1.0, lz = (y + 0.5) / N * 2.0 - 1.0;
                auto c = uint8_t(std::lround(255.0 * puddle_cover(lx, lz)));
                _mask->image.set_pixel(x, y, {255, 255, 255, c});
                _orm->image.set_pixel(x, y, {c, 255, 255, 255});
            }
    }
    for (const char* key : KEYS) {
        const Room* lr = L::room(key);
        FloodRoom r;
        r.key = key;
        // A key the layout does not know still takes its place, which keeps the indices in step
        // with ADJ. Its area of 0 gives a wet area of 0, so it never overflows.
        r.rect = lr ? flood_rect(*lr) : Rect{0, 0, 0, 0};
        r.area = double(r.rect.x1 - r.rect.x0) * double(r.rect.z1 - r.rect.z0);
        r.src = r.center();
        _rooms.push_back(r);
    }
    // Names become indices in a second pass, because a neighbour can come later in the list than
    // the room that refers to it.
    for (size_t i = 0; i < _rooms.size(); ++i)
        for (const char* n : ADJ[i])
            for (size_t j = 0; j < _rooms.size(); ++j)
                if (_rooms[j].key == n) _rooms[i].adj.push_back(int(j));
    if (!_render) return;
    for (FloodRoom& r : _rooms) {
        // One puddle look for every room; only the clip rectangle differs.
        auto mat = std::make_shared<engine::render::MaterialDesc>();
        mat->name = "puddle_" + r.key;
        mat->shader = "puddle";
        mat->albedo = {0.36f, 0.53f, 0.62f, 0.55f};
        mat->albedo_texture = _mask;
        mat->orm_texture = _orm;
        mat->roughness = 0.04f;
        mat->metallic = 0.1f;
        mat->transparency = engine::render::Transparency::alpha_blend;
        mat->cull = engine::render::CullMode::none;
        mat->depth_write = false;
        mat->cast_shadow = false;
        mat->uniforms["specular"] = {0.35f, 0, 0, 0};
        // The order here is x0, z0, x1, z1, unlike Rect's own x0, x1, z0, z1.
        mat->uniforms["rect"] = {r.rect.x0, r.rect.z0, r.rect.x1, r.rect.z1};
        r.mesh = _render->add_mesh(
            {.mesh = _plane, .material = mat, .visible = false, .cast_shadow = false});
        // Indoors the sky is no mirror: the water reflects the room around it, captured once
        // from its middle when the first puddle shows there.
        engine::render::ReflectionProbeDesc probe;
        probe.position = {(r.rect.x0 + r.rect.x1) * 0.5f, L::APT_Y + 1.3f,
                          (r.rect.z0 + r.rect.z1) * 0.5f};
        probe.extents = {(r.rect.x1 - r.rect.x0) * 0.5f + 0.08f, L::CEIL * 0.5f,
                         (r.rect.z1 - r.rect.z0) * 0.5f + 0.08f};
        // The probe sits 1.3 above the floor while its box is centred at half the ceiling height;
        // the offset makes up the difference. A ceiling of 2.6 would give 0.
        probe.box_offset = {0.0f, L::CEIL * 0.5f - 1.3f, 0.0f};
        probe.interior = true;
        probe.update = engine::render::UpdateMode::once;
        probe.resolution = 128;
        probe.visible = false;
        r.probe = _render->add_probe(probe);
    }
}

WaterSystem::~WaterSystem() {
    // The meshes and probes live in the borrowed render world, so they have to be taken out of it
    // here.
    if (!_render) return;
    for (FloodRoom& r : _rooms) {
        _render->remove_mesh(r.mesh);
        _render->remove_probe(r.probe);
    }
}

FloodRoom* WaterSystem::_room(const std::string& key) {
    for (FloodRoom& r : _rooms)
        if (r.key == key) return &r;
    return nullptr;
}

const FloodRoom* WaterSystem::room(const std::string& key) const {
    for (const FloodRoom& r : _rooms)
        if (r.key == key) return &r;
    return nullptr;
}

void WaterSystem::add(const std::string& key, double amount, std::optional<glm::vec3> src) {
    FloodRoom* r = _room(key);
    if (!r || !std::isfinite(amount) || amount <= 0.0) return;
    // A later pour feeds the existing puddle instead of making it jump across the room. The y of
    // the 2D centre holds the world z.
    if (r->vol < 0.5 && src && std::isfinite(src->x) && std::isfinite(src->z))
        r->src = {std::clamp(src->x, r->rect.x0, r->rect.x1),
                  std::clamp(src->z, r->rect.z0, r->rect.z1)};
    r->vol += std::min(amount, MAX_ADD);
}

double WaterSystem::total_area() const {
    double sum = 0.0;
    for (const FloodRoom& r : _rooms) sum += r.wet_area();
    return sum;
}

double WaterSystem::room_wet(const std::string& key) const {
    const FloodRoom* r = room(key);
    // The area test avoids dividing by zero for a room without a layout rectangle.
    return r && r->area > 0 ? r->wet_area() / r->area : 0.0;
}

double WaterSystem::wet_at(double x, double z) const {
    for (const FloodRoom& r : _rooms) {
        // The radius dates from the last update(), so freshly added water is not felt before the
        // next one. The rectangle test cuts the circle off at the room's bounds.
        if (r.radius <= 0.1 || !r.contains(float(x), float(z))) continue;
        if (std::hypot(x - r.src.x, z - r.src.y) > r.radius) continue;
        // Ten units give 0.5; from 20 units on the result is 1, and a thin film still counts as
        // 0.2.
        return std::clamp(r.vol / 20.0, 0.2, 1.0);
    }
    return 0.0;
}

void WaterSystem::update(double dt) {
    if (!std::isfinite(dt) || dt <= 0.0) return;
    std::array<double, 5> before{};
    // Overflow is decided on the areas at the start of the step, so water arriving now cannot run
    // on through a further room in the same step.
    for (size_t i = 0; i < _rooms.size(); ++i) before[i] = _rooms[i].wet_area();
    for (size_t i = 0; i < _rooms.size(); ++i) {
        FloodRoom& r = _rooms[i];
        const double a = before[i];
        if (a > OVERFLOW_AT * r.area) {
            for (int j : r.adj) {
                FloodRoom& n = _rooms[size_t(j)];
                // The flow is per neighbour: the hall, with three, loses 1.8 units per second. Two
                // adjoining rooms that both overflow send each other equal amounts.
                double flow = FLOW * dt;
                r.vol -= flow;
                n.vol += flow;
                // Water that just came through the doorway starts between the two rooms.
                if (n.vol < 1.0) n.src = (r.center() + n.center()) * 0.5f;
            }
        }
        r.vol = std::max(0.0, r.vol - EVAPORATION * dt);
        // Taken from the area at the start of the step. Ten units, 2.2 m², give a radius of about
        // 0.96 m.
        r.radius = std::sqrt(a / engine::pi<double>) * 1.15;
        _place_puddle(r);
    }
}

void WaterSystem::_place_puddle(FloodRoom& r) {
    bool show = r.radius > 0.05;
    if (!_render) {
        r.shown = show;
        return;
    }
    if (show) {
        // The surface lies 6 mm above the floor and rises with the volume by at most 3 cm, reached
        // at 75 units.
        float y = L::APT_Y + 0.006f + float(std::min(0.03, 0.0004 * r.vol));
        glm::mat4 m = glm::translate(glm::mat4(1.0f), {r.src.x, y, r.src.y});
        m = glm::scale(m, glm::vec3(float(r.radius), 1.0f, float(r.radius)));
        _render->set_mesh_transform(r.mesh, m);
    }
    // Runs on a change of visibility, after the transform is set, so the puddle does not appear at
    // an old place.
    if (show != r.shown) {
        _render->set_mesh_visible(r.mesh, show);
        if (const auto* pd = _render->probe(r.probe); pd && show && !pd->visible) {
            engine::render::ReflectionProbeDesc d = *pd;
            d.visible = true;  // stays: the capture is kept for the rest of the day
            _render->update_probe(r.probe, d);
        }
    }
    r.shown = show;
}

engine::json WaterSystem::dump_state() const {
    engine::json rooms = engine::json::object();
    // In the dump "area" is the wet area, not the size of the floor.
    for (const FloodRoom& r : _rooms)
        rooms[r.key] = {{"vol", r.vol}, {"area", r.wet_area()}, {"wet", room_wet(r.key)}};
    return {{"rooms", rooms}, {"total_area", total_area()}};
}

void WaterSystem::add_dump_section(engine::StateDump& dump) {
    // The callback captures this system and reads its values when called, so it must not run after
    // the system is gone.
    dump.add_section(
        "water", [this] { return dump_state(); }, this);
}

}  // namespace game
