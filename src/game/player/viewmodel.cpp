#include "game/player/viewmodel.h"

#include "engine/assets/model_node.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/math.h"
#include "engine/render/mesh_builder.h"

#include "engine/core/random.h"
#include "game/core/mats.h"
#include "game/core/u.h"
#include "game/player/player.h"

namespace game {

namespace {

using engine::render::MeshSurface;

const glm::vec3 UP_Y{0.0f, 1.0f, 0.0f};
// The palm's centre under the Viewmodel before an item is shown, and the hand's size: a
// mover's big hand, a little larger than life as it is nearer the eye than the item.
const glm::vec3 HAND_AT{0.07f, 0.0f, 0.0f};
constexpr float HAND_SCALE = 1.15f;
constexpr float PALM_HALF = 0.017f * HAND_SCALE;
// Stands the lying roller up on its grip (+z to +y) and leans its head forward past upright.
const glm::quat GRIP_UPRIGHT = glm::angleAxis(-1.5707963f - 0.35f, glm::vec3(1, 0, 0));

// The extent of every mesh below `node` (whose own transform is `m`) in the space of its
// parent; `handle` gets the extent of the meshes under a node named "handle".
void gather_bounds(const engine::Node& node, const glm::mat4& m, bool in_handle,
                   engine::render::Aabb& all, engine::render::Aabb& handle) {
    in_handle = in_handle || node.name() == "handle";
    if (const auto* mn = dynamic_cast<const engine::assets::ModelNode*>(&node))
        if (const engine::render::MeshRef& mesh = mn->mesh())
            for (const MeshSurface& s : mesh->surfaces)
                for (const glm::vec3& v : s.positions) {
                    glm::vec3 p(m * glm::vec4(v, 1.0f));
                    all.expand(p);
                    if (in_handle) handle.expand(p);
                }
    for (const auto& c : node.children())
        if (const auto* n3 = dynamic_cast<const engine::Node3D*>(c.get()))
            gather_bounds(*n3, m * n3->transform(), in_handle, all, handle);
}

// A rotation that turns +y onto `dir` (unit).
glm::quat turn_y_to(const glm::vec3& dir) {
    float d = glm::dot(UP_Y, dir);
    if (d > 0.9999f) return glm::quat(1, 0, 0, 0);
    if (d < -0.9999f) return glm::angleAxis(engine::pi<float>, glm::vec3(1, 0, 0));
    return glm::rotation(UP_Y, dir);
}

// A rounded segment from a to b: a tapered tube with a ball at each end, so chained segments
// join without seams (a finger, the thumb, the wrist).
void add_limb(MeshSurface& s, const glm::vec3& a, const glm::vec3& b, float ra, float rb,
              int seg = 10) {
    glm::vec3 d = b - a;
    float len = glm::length(d);
    if (len > 1e-5f) {
        glm::mat4 m =
            glm::translate(glm::mat4(1.0f), (a + b) * 0.5f) * glm::mat4_cast(turn_y_to(d / len));
        engine::render::append_surface(s, engine::render::make_cylinder(rb, ra, len, seg, false),
                                       m);
    }
    engine::render::append_surface(s, engine::render::make_sphere(ra, seg, seg / 2 + 1),
                                   glm::translate(glm::mat4(1.0f), a));
    engine::render::append_surface(s, engine::render::make_sphere(rb, seg, seg / 2 + 1),
                                   glm::translate(glm::mat4(1.0f), b));
}

// An ellipsoid with the given half axes, turned by `rot`.
void add_blob(MeshSurface& s, const glm::vec3& c, const glm::vec3& radii,
              const glm::quat& rot = glm::quat(1, 0, 0, 0), int seg = 16) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), c) * glm::mat4_cast(rot) *
                  glm::scale(glm::mat4(1.0f), radii);
    engine::render::append_surface(s, engine::render::make_sphere(1.0f, seg, seg / 2), m);
}

// An open tube along +z from z0 to z1 (the sleeve, its cuff).
void add_tube(MeshSurface& s, float z0, float z1, float r0, float r1, const glm::vec2& off,
              bool caps, int seg = 14) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(off, (z0 + z1) * 0.5f)) *
                  glm::mat4_cast(glm::angleAxis(engine::pi<float> * 0.5f, glm::vec3(1, 0, 0)));
    // The cylinder's +y (top radius) turns to +z.
    engine::render::append_surface(s, engine::render::make_cylinder(r1, r0, z1 - z0, seg, caps), m);
}

// The item in the hand casts no shadow into the world.
void no_shadows(engine::Node& node) {
    if (auto* mn = dynamic_cast<engine::assets::ModelNode*>(&node)) mn->set_cast_shadow(false);
    for (const auto& c : node.children()) no_shadows(*c);
}

// The hand's own copy of a library row: the colour and roughness of the people's materials
// ("skin", "coat"), drawn after the world and casting no shadow.
engine::render::MaterialRef material(const char* name, const char* row, float darken = 1.0f) {
    auto m = std::make_shared<engine::render::MaterialDesc>();
    m->name = name;
    m->albedo = glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
    m->roughness = 0.8f;
    for (const Mats::FlatRow& r : Mats::FLAT)
        if (std::string_view(r.name) == row) {
            m->albedo = Mats::parse_color(r.color).value_or(m->albedo);
            m->roughness = r.roughness;
        }
    m->albedo = glm::vec4(glm::vec3(m->albedo) * darken, 1.0f);
    m->cast_shadow = false;
    m->render_priority = 10;
    return m;
}

// The right hand gripping an item from its right side, in hand space: the palm's centre at
// the origin facing -x (toward the item), the back of the hand +x, fingers reaching -z and
// curling round toward -x, index finger on top (+y) with the thumb above it, the forearm
// running back along +z into the sleeve.
void build_hand_surfaces(MeshSurface& skin, MeshSurface& sleeve, MeshSurface& cuff) {
    // Palm and the heel of the hand.
    add_blob(skin, {0.002f, 0.0f, -0.004f}, {0.017f, 0.041f, 0.047f});
    add_blob(skin, {0.0f, -0.012f, 0.03f}, {0.018f, 0.03f, 0.028f});
    // Fingers: knuckle height, phalanx lengths and radius, index to little finger.
    struct Finger {
        float y, z, l0, l1, l2, r;
    };
    const Finger fingers[4] = {{0.028f, -0.045f, 0.026f, 0.019f, 0.016f, 0.0098f},
                               {0.009f, -0.049f, 0.029f, 0.021f, 0.017f, 0.0102f},
                               {-0.010f, -0.047f, 0.027f, 0.020f, 0.016f, 0.0096f},
                               {-0.027f, -0.041f, 0.021f, 0.016f, 0.014f, 0.0085f}};
    const float bends[3] = {0.55f, 1.05f, 0.8f};  // at the knuckle, then the two joints
    for (int i = 0; i < 4; ++i) {
        const Finger& f = fingers[i];
        glm::vec3 p(0.004f, f.y, f.z);
        add_blob(skin, p + glm::vec3(0.006f, 0, 0.004f), glm::vec3(0.009f, f.r * 1.05f, 0.011f));
        float ang = 0.0f;
        const float lens[3] = {f.l0, f.l1, f.l2};
        float r = f.r;
        for (int k = 0; k < 3; ++k) {
            ang += bends[k] + 0.05f * float(i);  // the little finger curls a bit more
            // Bending about +y turns the finger from -z toward -x, round the item.
            glm::vec3 dir(-std::sin(ang), -0.04f * float(i - 1), -std::cos(ang));
            glm::vec3 q = p + glm::normalize(dir) * lens[k];
            float r2 = r * 0.9f;
            add_limb(skin, p, q, r, r2, 8);
            p = q;
            r = r2;
        }
    }
    // Thumb: from the root of the palm up over the near side of the item.
    glm::vec3 t0(-0.006f, 0.03f, 0.018f);
    glm::vec3 t1 = t0 + glm::normalize(glm::vec3(-0.45f, 0.55f, -0.7f)) * 0.034f;
    glm::vec3 t2 = t1 + glm::normalize(glm::vec3(-0.8f, 0.15f, -0.55f)) * 0.028f;
    glm::vec3 t3 = t2 + glm::normalize(glm::vec3(-0.9f, -0.25f, -0.3f)) * 0.022f;
    add_limb(skin, t0, t1, 0.0145f, 0.0122f, 10);
    add_limb(skin, t1, t2, 0.0122f, 0.0108f, 8);
    add_limb(skin, t2, t3, 0.0108f, 0.0095f, 8);
    // The wrist, the skin showing only before the cuff.
    add_limb(skin, {0.002f, -0.006f, 0.045f}, {0.005f, -0.008f, 0.1f}, 0.024f, 0.026f, 14);
    // The sleeve of a worn, too big jacket down to the wrist, and its cuff.
    add_tube(cuff, 0.062f, 0.094f, 0.036f, 0.039f, {0.005f, -0.008f}, true, 16);
    add_tube(sleeve, 0.09f, 0.42f, 0.040f, 0.052f, {0.005f, -0.008f}, true, 16);
}

engine::render::MeshRef build_hand() {
    auto mesh = std::make_shared<engine::render::MeshData>();
    mesh->name = "viewmodel_hand";
    MeshSurface skin, sleeve, cuff;
    build_hand_surfaces(skin, sleeve, cuff);
    // The mover's own skin and coat, as his body wears them; the cuff a worn darker edge.
    skin.material_name = "skin";
    skin.material = material("skin", "skin");
    sleeve.material_name = "coat";
    sleeve.material = material("coat", "coat");
    cuff.material_name = "coat";
    cuff.material = material("coat", "coat", 0.7f);
    mesh->surfaces.push_back(std::move(skin));
    mesh->surfaces.push_back(std::move(sleeve));
    mesh->surfaces.push_back(std::move(cuff));
    return mesh;
}

// Where the hand sits under the Viewmodel: to the right of the item, the forearm running
// back toward the right shoulder (nearly along the view, a little down and inward), so the
// sleeve shows at the bottom edge; the back of the hand turned up toward the eye.
glm::quat hand_rotation() {
    glm::vec3 z = glm::normalize(glm::vec3(-0.18f, -0.24f, 0.95f));
    glm::vec3 x = glm::vec3(0.9f, 0.32f, 0.25f);
    x = glm::normalize(x - z * glm::dot(x, z));
    glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

}  // namespace

Viewmodel::Viewmodel() : engine::Node3D("Viewmodel") {
    auto h = std::make_unique<engine::assets::ModelNode>("Hand", hand_mesh());
    h->set_cast_shadow(false);
    h->set_position(HAND_AT);
    h->set_rotation(hand_rotation());
    h->set_scale(glm::vec3(HAND_SCALE));
    hand = engine::WeakRef<engine::Node3D>(add_child(std::move(h)));
    set_position(REST);
}

engine::render::MeshRef Viewmodel::hand_mesh() {
    // Built once and never changed afterwards: plain shared data, like a loaded asset.
    static const engine::render::MeshRef mesh = build_hand();
    return mesh;
}

void Viewmodel::set_item(ItemRecordRef record, const ItemDef* def) {
    if (engine::Node3D* old = holder.get()) old->queue_free();
    holder = {};
    item = std::move(record);
    _tool = def ? def->tool : ItemTool::none;
    if (!item || !_factory) return;
    const ItemDef plain;
    const ItemDef& d = def ? *def : plain;
    std::unique_ptr<engine::Node3D> model = _factory(item->def_id, d.held_size);
    if (!model) return;
    if (d.held_tilt) model->set_rotation_euler(*d.held_tilt);
    // The roller's model lies along +z as it rests in the world; the hand first stands it up
    // by its grip, the head a little ahead, then turns it.
    if (d.held_upright) model->set_rotation(model->rotation() * GRIP_UPRIGHT);
    // The hand closes round the item's handle when it has one (the roller), else it holds
    // the item by its right side, a little below the middle. A model without any mesh (its
    // file is missing) counts as none: nothing is shown.
    engine::render::Aabb all, grip;
    gather_bounds(*model, model->transform(), false, all, grip);
    if (all.empty()) return;
    no_shadows(*model);
    // A loaded roller shows its paint on the sleeve, as it does lying in the world.
    if (_tool == ItemTool::paint && _look) _look(*model, *item);
    engine::Node3D* shown = add_child(std::move(model));
    holder = engine::WeakRef<engine::Node3D>(shown);
    glm::vec3 at = HAND_AT;
    if (!grip.empty()) {
        at = grip.center() + glm::vec3(0.012f + PALM_HALF, 0.0f, 0.0f);
    } else if (!all.empty()) {
        glm::vec3 c = all.center(), sz = all.size();
        at = glm::vec3(all.max.x + PALM_HALF - 0.004f, c.y - 0.12f * sz.y, c.z + 0.1f * sz.z);
    }
    if (engine::Node3D* h = hand.get()) h->set_position(at);
}

void Viewmodel::update_vm(double dt, const Player& owner, float dx, float dy, engine::Rng& rng) {
    // An item without a model shows nothing, not an empty gripping hand.
    bool show = !owner.held() && item && holder.get() && !owner.dead && !owner.cinematic_hide;
    set_visible(show);
    sway_x = float(U::damp(sway_x, -dx * 0.0006, 10.0, dt));
    sway_y = float(U::damp(sway_y, dy * 0.0006, 10.0, dt));
    float bob = std::sin(owner.bob_phase) * 0.012f * std::min(1.0f, owner.hspeed / 2.0f);
    glm::vec3 p(REST.x + sway_x,
                REST.y + sway_y + bob - std::abs(std::cos(owner.bob_phase)) * 0.005f, REST.z);
    float rot_x = 0.0f;
    if (owner.drink_t > 0.0f) {
        float k = std::sin(std::min(1.0f, owner.drink_t) * engine::pi<float>);
        p += (glm::vec3(0.02f, -0.02f, -0.2f) - p) * k;
        rot_x = 1.6f * k;
    }
    if (owner.using_tool && item) {
        if (_tool == ItemTool::paint) {
            use += 9.0f * float(dt);
            p += glm::vec3(-0.06f, std::sin(use) * 0.08f, -0.08f);
        } else if (_tool == ItemTool::spray) {
            p.x += float(rng.range(-0.005, 0.005)) - 0.05f;
            p.y += float(rng.range(-0.005, 0.005));
        }
    }
    pull = float(U::damp(pull, std::clamp(0.55f - wall_room, 0.0f, 0.22f), 14.0, dt));
    p += glm::vec3(0.0f, -0.6f, 0.7f) * pull;
    set_position(p);
    set_rotation_euler({rot_x, 0.0f, 0.0f});
}

}  // namespace game
