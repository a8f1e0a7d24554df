/*
 * Lays a soft dark blob under each loose prop, all drawn as instances of one flat square. The
 * constructor paints the blob's texture and reserves a batch of fixed capacity with nothing
 * visible. `of` reduces a prop to the centre of its underside and its footprint in world axes, or
 * to nothing when it should cast no blob. `sync` then takes a list of these and rewrites the
 * instances from index 0, so it needs the full list each time.
 */
#include "game/systems/contact_shadows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/image.h"
#include "engine/render/mesh_builder.h"
#include "game/core/item_defs.h"
#include "game/props/mesh_build.h"
#include "game/props/prop.h"

namespace game {

namespace {

constexpr int BLOB_PIXELS = 64;
constexpr float MOVING = 1.5f;  // m/s: a prop flying faster than this casts no blob

// Black, opaque at the centre and gone at the rim, with a soft shoulder between: the light
// a prop takes from the surface close under it.
engine::render::CpuTextureRef blob_texture() {
    auto tex = std::make_shared<engine::render::CpuTexture>();
    tex->image = engine::render::Image::filled(BLOB_PIXELS, BLOB_PIXELS, {0, 0, 0, 0});
    tex->repeat = false;
    tex->srgb = false;
    for (int y = 0; y < BLOB_PIXELS; ++y)
        for (int x = 0; x < BLOB_PIXELS; ++x) {
            // Samples at pixel centres, mapped to -1..1 across the square.
            const float u = (float(x) + 0.5f) / float(BLOB_PIXELS) * 2.0f - 1.0f,
                        v = (float(y) + 0.5f) / float(BLOB_PIXELS) * 2.0f - 1.0f;
            // This is the squared distance from the centre, capped at 1, so the square's corners
            // stay fully clear. Halfway to the rim it is 0.25, giving an alpha of 0.6 * 0.75 *
            // 0.75 = 0.3375, stored as 86.
            const float d = std::min(1.0f, u * u + v * v);
            const float a = ContactShadows::OPACITY * (1.0f - d) * (1.0f - d);
            tex->image.set_pixel(x, y, {0, 0, 0, uint8_t(std::lround(255.0f * a))});
        }
    return tex;
}

}  // namespace

ContactShadows::ContactShadows(engine::render::RenderWorld& render) : _render(render) {
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = "contact_shadow";
    mat->albedo = glm::vec4(1.0f);
    mat->albedo_texture = blob_texture();
    mat->roughness = 1.0f;
    mat->unshaded = true;
    mat->transparency = engine::render::Transparency::alpha_blend;
    mat->depth_write = false;
    mat->cast_shadow = false;
    mat->receive_shadow = false;
    mat->render_priority = 1;          // after the floor, with the soot
    engine::render::MultiMeshDesc mm;  // a unit square lying flat, facing up
    mm.mesh = engine::render::make_mesh(engine::render::make_plane({1.0f, 1.0f}), mat, mat->name);
    mm.material = mat;
    mm.cast_shadow = false;
    _batch = render.add_multimesh(mm, CAPACITY);
    render.set_visible_instance_count(_batch, 0);
}

ContactShadows::~ContactShadows() {
    // The render world is held by reference and must outlive this object.
    _render.remove_multimesh(_batch);
}

int ContactShadows::sync(std::span<const ShadowCaster> casters) {
    const int n = int(std::min<size_t>(casters.size(), size_t(CAPACITY)));
    for (int i = 0; i < n; ++i) {
        const ShadowCaster& c = casters[size_t(i)];
        const glm::vec3 at = c.bottom + glm::vec3(0.0f, LIFT, 0.0f);
        // The square has sides of 1, so the scale is the blob's full width: a half size of 0.25 m
        // gives 2 * 0.25 * 1.6 = 0.8 m.
        const glm::mat4 xf = glm::scale(glm::translate(glm::mat4(1.0f), at),
                                        {2.0f * c.half.x * SPREAD, 1.0f, 2.0f * c.half.y * SPREAD});
        _render.set_instance_transform(_batch, i, xf);
    }
    // Instances past n keep old transforms but are not drawn.
    _render.set_visible_instance_count(_batch, n);
    _drawn = n;
    return n;
}

std::optional<ShadowCaster> ContactShadows::of(const Prop& prop) {
    if (prop.held || prop.destroyed() || prop.hung_on.get()) return std::nullopt;
    if (glm::length(prop.velocity()) > MOVING) return std::nullopt;
    const glm::mat4& xf = prop.global_transform();
    // Inverted bounds, so the first corner sets both.
    glm::vec3 lo(1e9f), hi(-1e9f);
    // As the body is built: its colliders, or its outer box when it has none.
    std::vector<ItemCollider> shapes = prop.def().colliders;
    if (shapes.empty()) {
        ItemCollider box;
        box.h = prop.def().size_or(glm::vec3(0.4f)) * 0.5f;
        shapes.push_back(box);
    }
    for (const ItemCollider& c : shapes) {
        glm::vec3 h = c.h;
        if (c.is_ball()) h = glm::vec3(c.r);
        // A capsule's round ends add its radius to the half height: r 0.1 and hh 0.3 give 0.4.
        if (c.is_cylinder() || c.is_capsule()) h = {c.r, c.hh + (c.is_capsule() ? c.r : 0.0f), c.r};
        const glm::mat3 turn = c.rot
                                   ? glm::mat3_cast(MeshBuild::euler(c.rot->x, c.rot->y, c.rot->z))
                                   : glm::mat3(1.0f);
        // The low three bits of k choose the signs of x, y and z; k = 5 is +x, -y, +z. Turning
        // every corner into world space lets the footprint follow a tilted or toppled prop.
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner =
                c.o + turn * glm::vec3(k & 1 ? h.x : -h.x, k & 2 ? h.y : -h.y, k & 4 ? h.z : -h.z);
            const glm::vec3 w = glm::vec3(xf * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
    }
    // Written as negations so that NaN bounds are refused too, along with a footprint of no width.
    if (!(hi.x > lo.x) || !(hi.z > lo.z)) return std::nullopt;
    return ShadowCaster{{0.5f * (lo.x + hi.x), lo.y, 0.5f * (lo.z + hi.z)},
                        {0.5f * (hi.x - lo.x), 0.5f * (hi.z - lo.z)}};
}

}  // namespace game
