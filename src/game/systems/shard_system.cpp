/*
 * Scatters debris as instances of one tetrahedron mesh. spawn takes a slot in the opaque or glass
 * pool, picks size, pose, velocity and tint at random, and adds a body when there is a physics
 * world. update then copies each body's pose to its instance until the body is dropped, after
 * which the last pose stays drawn. _list runs oldest first, and both slot reuse and the body limit
 * depend on that order.
 */
#include "game/systems/shard_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/assert.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "game/core/phys.h"

namespace game {

namespace render = engine::render;
namespace phys = engine::physics;

namespace {

// Never culled: the shards lie anywhere in the world.
render::Aabb world_box() {
    render::Aabb b;
    b.min = glm::vec3(-5000.0f, -100.0f, -5000.0f);
    // The top corner comes to (5000, 300, 5000). The bottom at -100 lies well below KILL_Y, so
    // falling shards are retired long before they could leave the box.
    b.max = b.min + glm::vec3(10000.0f, 400.0f, 10000.0f);
    return b;
}

render::MaterialRef shard_material(bool glass) {
    auto m = std::make_shared<render::MaterialDesc>();
    m->name = glass ? "shardGlass" : "shard";
    m->vertex_colors = true;  // the instance colour is the albedo
    if (glass) {
        m->roughness = 0.03f;
        m->transparency = render::Transparency::alpha_blend;
        m->cull = render::CullMode::none;
        m->cast_shadow = false;
    } else {
        m->roughness = 0.6f;
    }
    return m;
}

glm::vec3 rgb_to_hsv(const glm::vec3& c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    float h = 0.0f;
    if (d > 1e-6f) {
        // Red as the largest channel can give a negative hue, wrapped below: (1, 0, 0.5) gives
        // -0.5, then -0.083 after the division, then 0.917.
        if (mx == c.r)
            h = std::fmod((c.g - c.b) / d, 6.0f);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2.0f;
        else
            h = (c.r - c.g) / d + 4.0f;
        h /= 6.0f;
        if (h < 0.0f) h += 1.0f;
    }
    return {h, mx > 0.0f ? d / mx : 0.0f, mx};
}

glm::vec3 hsv_to_rgb(const glm::vec3& hsv) {
    float h = hsv.x * 6.0f, s = hsv.y, v = hsv.z;
    // The modulo folds a hue of exactly 1 back to sector 0, the same red as hue 0. Hue 0.917 gives
    // sector 5 with f = 0.5, which turns back into (1, 0, 0.5).
    int i = int(std::floor(h)) % 6;
    float f = h - std::floor(h);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

}  // namespace

render::MeshRef ShardSystem::make_mesh() {
    // The corners (±1, ±1, ±1) are sqrt(3) from the centre, so k puts them at radius 0.5 before
    // the flattening; the per-shard size then scales a mesh less than one unit wide.
    const float k = 0.5f / std::sqrt(3.0f);
    glm::vec3 v[4] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
    for (glm::vec3& p : v) p = glm::vec3(p.x, p.y * 0.55f, p.z) * k;
    const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    render::MeshSurface s;
    for (const auto& f : faces) {
        glm::vec3 a = v[f[0]], b = v[f[1]], c = v[f[2]];
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        // Outward: away from the centre (the origin).
        if (glm::dot(n, a + b + c) < 0.0f) {
            // Swapping two corners reverses the winding, so the normal has to be negated with it
            // or the two would disagree.
            std::swap(b, c);
            n = -n;
        }
        // Corners are repeated for each face, 12 vertices in all, because shared ones could not
        // carry a separate normal per face.
        for (const glm::vec3& p : {a, b, c}) {
            s.positions.push_back(p);
            s.normals.push_back(n);
            s.colors.push_back(glm::vec4(1.0f));
        }
    }
    auto mesh = std::make_shared<render::MeshData>();
    mesh->name = "shard";
    mesh->surfaces.push_back(std::move(s));
    return mesh;
}

glm::vec3 ShardSystem::shift_value(const glm::vec3& srgb, float dv) {
    glm::vec3 hsv = rgb_to_hsv(srgb);
    // The clamp flattens bright colours: white already has value 1, so any positive dv leaves it
    // white, while -0.08 gives 0.92 grey.
    hsv.z = std::clamp(hsv.z + dv, 0.0f, 1.0f);
    return hsv_to_rgb(hsv);
}

ShardSystem::ShardSystem(render::RenderWorld& world, phys::PhysicsWorld* physics, engine::Rng& rng)
    : engine::Node("Shards"), _world(world), _physics(physics), _rng(rng) {
    // The main scene steps it in its own order.
    set_fixed_processing(false);
    set_frame_processing(false);
    render::MeshRef mesh = make_mesh();
    // The loop index doubles as the Pool value, so _pools must stay in the order of that enum.
    for (int p = 0; p < 2; ++p) {
        render::MultiMeshDesc d;
        d.mesh = mesh;
        d.material = shard_material(p == GLASS);
        d.custom_aabb = world_box();
        d.cast_shadow = p == OPAQUE;
        _pools[size_t(p)].mm = _world.add_multimesh(d, CAP);
        _world.set_visible_instance_count(_pools[size_t(p)].mm, 0);
    }
}

// Frozen shards have already given up their bodies, so just the remaining ones are removed. Both
// worlds are used here and must still exist.
ShardSystem::~ShardSystem() {
    if (_physics)
        for (Shard& s : _list)
            if (s.body != phys::BodyId::none) _physics->remove_body(s.body);
    for (PoolData& p : _pools) _world.remove_multimesh(p.mm);
}

// Each call advances the shared generator, so adding or removing a draw changes what later users
// of it get.
float ShardSystem::_r(float a, float b) {
    return float(_rng.range(a, b));
}

int ShardSystem::_take_slot(Pool pool) {
    PoolData& p = _pools[pool];
    if (!p.free.empty()) {
        int slot = p.free.back();
        p.free.pop_back();
        return slot;
    }
    if (p.used < CAP) {
        // The drawn count grows and never shrinks, since a freed slot may lie in the middle of the
        // range. The new slot is the last one drawn, and spawn fills in its colour and transform.
        _world.set_visible_instance_count(p.mm, ++p.used);
        return p.used - 1;
    }
    // Full: the oldest shard of this pool gives up its slot.
    for (size_t i = 0; i < _list.size(); ++i) {
        if (_list[i].pool != pool) continue;
        // _kill erases from _list and shifts the indices, which is harmless because the loop is
        // left right away. It pushes the freed slot last, so free.back() is that very slot.
        _kill(i);
        int slot = p.free.back();
        p.free.pop_back();
        return slot;
    }
    // A full pool has shards of its own, so this is never reached.
    ENGINE_ASSERT(false, "shards", "pool %d is full but holds no shard", int(pool));
    return -1;
}

void ShardSystem::spawn(const ShardSpec& spec, const ShardExtra& extra) {
    const Pool pool = spec.glass ? GLASS : OPAQUE;
    const std::string hex =
        spec.color.empty() ? (spec.glass ? GLASS_COLOR : OPAQUE_COLOR) : spec.color;
    // The tint is shifted in sRGB and converted back to linear for the instance colour further
    // down.
    const glm::vec3 base = render::linear_to_srgb(glm::vec3(render::color_from_hex(hex)));
    // With the cap at pool size, a burst can push out older shards but never its own. A negative n
    // makes the loop run zero times.
    const int n = std::min(spec.n, CAP);
    const auto debris = Phys::group("debris");
    for (int i = 0; i < n; ++i) {
        Shard s;
        s.pool = pool;
        s.slot = _take_slot(pool);
        if (s.slot < 0) break;
        s.size = glm::vec3(_r(0.04f, 0.12f), _r(0.02f, 0.06f), _r(0.04f, 0.12f)) * extra.scale;
        glm::vec3 p =
            spec.center + glm::vec3(_r(-0.5f, 0.5f) * spec.size.x, _r(-0.5f, 0.5f) * spec.size.y,
                                    _r(-0.5f, 0.5f) * spec.size.z);
        glm::quat rot(glm::vec3(_r(0.0f, 6.28f), _r(0.0f, 6.28f), _r(0.0f, 6.28f)));
        glm::vec3 d = p - spec.center;
        // A shard starting almost at the centre has no useful direction, so a random one is drawn
        // with y not below zero; if that is near zero too, it goes straight up, which avoids
        // normalising a zero vector.
        if (glm::length(d) < 0.01f) d = glm::vec3(_r(-1.0f, 1.0f), _r(0.0f, 1.0f), _r(-1.0f, 1.0f));
        d = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3& v0 = spec.velocity;
        // Shards inherit part of the source's velocity. With a non-negative burst, abs(d.y) keeps
        // the burst from pushing them down, and the last vertical term adds a small lift.
        glm::vec3 lin(0.6f * v0.x + d.x * spec.burst * _r(0.4f, 1.2f),
                      0.4f * v0.y + std::abs(d.y) * spec.burst * _r(0.3f, 1.0f) + _r(0.2f, 1.5f),
                      0.6f * v0.z + d.z * spec.burst * _r(0.4f, 1.2f));
        glm::vec3 ang(_r(-10.0f, 10.0f), _r(-10.0f, 10.0f), _r(-10.0f, 10.0f));
        glm::vec3 c = shift_value(base, _r(-0.08f, 0.06f));
        s.color = glm::vec4(render::srgb_to_linear(c), spec.glass ? 0.5f : 1.0f);

        if (_physics) {
            phys::BodyDesc b;
            b.motion = phys::Motion::dynamic;
            b.transform.position = p;
            b.transform.rotation = rot;
            b.shapes.push_back(phys::ShapeDesc::box(glm::max(s.size * 0.45f, glm::vec3(0.001f))));
            // At scale 1 and density 800 the smallest shard, 0.04 x 0.02 x 0.04, weighs about
            // 0.019 kg. At scale 0.5 it would be 0.0023, so the floor of 0.005 applies.
            b.mass = std::max(0.005f, extra.density * s.size.x * s.size.y * s.size.z * 0.73f);
            b.settings.linear_damping = 0.2f;
            b.settings.angular_damping = 0.4f;
            b.settings.friction = 0.8f;
            b.settings.restitution = 0.1f;
            if (debris) {
                b.layer = debris->layer;
                b.mask = debris->mask;
            }
            b.linear_velocity = lin;
            b.angular_velocity = ang;
            s.body = _physics->add_body(b);
            if (s.body != phys::BodyId::none) ++_dynamic;
        }
        _world.set_instance_color(_pools[pool].mm, s.slot, s.color);
        _list.push_back(s);
        if (s.body != phys::BodyId::none) {
            _place(_list.back());
        } else {
            // Without a body nothing moves this shard again, so its starting pose is written once
            // and stays.
            glm::mat4 m = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(rot) *
                          glm::scale(glm::mat4(1.0f), s.size);
            _world.set_instance_transform(_pools[pool].mm, s.slot, m);
        }
    }
    // Only the newest keep their bodies.
    for (size_t i = 0; i < _list.size() && _dynamic > MAX_DYNAMIC; ++i)
        if (_list[i].body != phys::BodyId::none) _freeze(_list[i]);
}

void ShardSystem::_place(const Shard& s) {
    if (!_physics || s.body == phys::BodyId::none) return;
    phys::Transform xf = _physics->transform(s.body);
    // Read right to left: scale, rotate, then move. The rotation is normalised because mat4_cast
    // expects a unit quaternion.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), xf.position) *
                  glm::mat4_cast(glm::normalize(xf.rotation)) * glm::scale(glm::mat4(1.0f), s.size);
    _world.set_instance_transform(_pools[s.pool].mm, s.slot, m);
}

// Drops the body but leaves the instance transform alone, so the shard stays visible where it was
// last placed. _dynamic has to match the number of shards with a body, hence the early return for
// frozen ones.
void ShardSystem::_freeze(Shard& s) {
    if (s.body == phys::BodyId::none) return;
    if (_physics) _physics->remove_body(s.body);
    s.body = phys::BodyId::none;
    --_dynamic;
}

void ShardSystem::_kill(size_t index) {
    Shard& s = _list[index];
    _freeze(s);
    // A zero matrix collapses the mesh to a point, which hides a slot that still lies within the
    // drawn count.
    _world.set_instance_transform(_pools[s.pool].mm, s.slot, glm::mat4(0.0f));
    // The slot must be read before the erase, after which s no longer refers to this shard.
    _pools[s.pool].free.push_back(s.slot);
    _list.erase(_list.begin() + long(index));
}

void ShardSystem::update(double dt) {
    if (!_physics) return;
    // Going backwards lets _kill erase the current entry without skipping or repeating another.
    for (size_t i = _list.size(); i-- > 0;) {
        Shard& s = _list[i];
        if (s.body == phys::BodyId::none) continue;
        s.age += dt;
        if (_physics->transform(s.body).position.y < KILL_Y) {
            _kill(i);
            continue;
        }
        // Placing comes before freezing so that the pose left on screen is the body's latest.
        _place(s);
        if (s.age > MAX_AGE || (s.age > SLEEP_AGE && _physics->is_sleeping(s.body))) _freeze(s);
    }
}

glm::mat4 ShardSystem::instance_transform(Pool pool, int slot) const {
    return _world.instance_transform(_pools[pool].mm, slot);
}

engine::json ShardSystem::dump() const {
    // Each listed shard holds one slot, so opaque and glass add up to live.
    return {{"live", _list.size()},
            {"dynamic", _dynamic},
            {"opaque", _pools[OPAQUE].used - int(_pools[OPAQUE].free.size())},
            {"glass", _pools[GLASS].used - int(_pools[GLASS].free.size())}};
}

}  // namespace game
