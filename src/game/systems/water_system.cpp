#include "game/systems/water_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/state_dump.h"
#include "engine/render/mesh_builder.h"

namespace game {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr float SHRINK = 0.08f;

// The adjacency of the flat's rooms through their doorways, in the order of KEYS.
const std::array<std::vector<const char*>, 5> ADJ{
    {{"entrance"}, {"bathroom", "hall"}, {"entrance", "kitchen", "wardrobe"}, {"hall"}, {"hall"}}};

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

}  // namespace

double FloodRoom::wet_area() const {
    return std::min(WaterSystem::MAX_WET * area, WaterSystem::UNIT_AREA * vol);
}

WaterSystem::WaterSystem(engine::render::RenderWorld* render) : _render(render) {
    if (_render)
        _plane = engine::render::make_mesh(engine::render::make_plane({2, 2}), nullptr, "puddle");
    for (const char* key : KEYS) {
        const Room* lr = L::room(key);
        FloodRoom r;
        r.key = key;
        r.rect = lr ? flood_rect(*lr) : Rect{0, 0, 0, 0};
        r.area = double(r.rect.x1 - r.rect.x0) * double(r.rect.z1 - r.rect.z0);
        r.src = r.center();
        _rooms.push_back(r);
    }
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
        mat->roughness = 0.04f;
        mat->metallic = 0.1f;
        mat->transparency = engine::render::Transparency::alpha_blend;
        mat->cull = engine::render::CullMode::none;
        mat->depth_write = false;
        mat->cast_shadow = false;
        mat->uniforms["specular"] = {0.8f, 0, 0, 0};
        mat->uniforms["rect"] = {r.rect.x0, r.rect.z0, r.rect.x1, r.rect.z1};
        r.mesh = _render->add_mesh(
            {.mesh = _plane, .material = mat, .visible = false, .cast_shadow = false});
    }
}

WaterSystem::~WaterSystem() {
    if (!_render) return;
    for (FloodRoom& r : _rooms) _render->remove_mesh(r.mesh);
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
    return r && r->area > 0 ? r->wet_area() / r->area : 0.0;
}

double WaterSystem::wet_at(double x, double z) const {
    for (const FloodRoom& r : _rooms) {
        if (r.radius <= 0.1 || !r.contains(float(x), float(z))) continue;
        if (std::hypot(x - r.src.x, z - r.src.y) > r.radius) continue;
        return std::clamp(r.vol / 20.0, 0.2, 1.0);
    }
    return 0.0;
}

void WaterSystem::update(double dt) {
    if (!std::isfinite(dt) || dt <= 0.0) return;
    std::array<double, 5> before{};
    for (size_t i = 0; i < _rooms.size(); ++i) before[i] = _rooms[i].wet_area();
    for (size_t i = 0; i < _rooms.size(); ++i) {
        FloodRoom& r = _rooms[i];
        const double a = before[i];
        if (a > OVERFLOW_AT * r.area) {
            for (int j : r.adj) {
                FloodRoom& n = _rooms[size_t(j)];
                double flow = FLOW * dt;
                r.vol -= flow;
                n.vol += flow;
                // Water that just came through the doorway starts between the two rooms.
                if (n.vol < 1.0) n.src = (r.center() + n.center()) * 0.5f;
            }
        }
        r.vol = std::max(0.0, r.vol - EVAPORATION * dt);
        r.radius = std::sqrt(a / PI) * 1.15;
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
        float y = L::APT_Y + 0.006f + float(std::min(0.03, 0.0004 * r.vol));
        glm::mat4 m = glm::translate(glm::mat4(1.0f), {r.src.x, y, r.src.y});
        m = glm::scale(m, glm::vec3(float(r.radius), 1.0f, float(r.radius)));
        _render->set_mesh_transform(r.mesh, m);
    }
    if (show != r.shown) _render->set_mesh_visible(r.mesh, show);
    r.shown = show;
}

engine::json WaterSystem::dump_state() const {
    engine::json rooms = engine::json::object();
    for (const FloodRoom& r : _rooms)
        rooms[r.key] = {{"vol", r.vol}, {"area", r.wet_area()}, {"wet", room_wet(r.key)}};
    return {{"rooms", rooms}, {"total_area", total_area()}};
}

void WaterSystem::add_dump_section(engine::StateDump& dump) {
    dump.add_section(
        "water", [this] { return dump_state(); }, this);
}

}  // namespace game
