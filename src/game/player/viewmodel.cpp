#include "game/player/viewmodel.h"

#include "engine/assets/model_node.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "game/core/u.h"
#include "game/player/player.h"

namespace game {

namespace {

// Appends a box with flat-shaded faces, rotated about its centre.
void add_box(engine::render::MeshSurface& s, const glm::vec3& c, const glm::vec3& h,
             const glm::quat& rot = glm::quat(1, 0, 0, 0)) {
    static const glm::vec3 N[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : N) {
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 v = glm::cross(n, u);
        uint32_t base = uint32_t(s.positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            glm::vec3 local = (n + u * k[0] + v * k[1]) * h;
            s.positions.push_back(c + rot * local);
            s.normals.push_back(rot * n);
            s.uvs.push_back({k[0] * 0.5f + 0.5f, k[1] * 0.5f + 0.5f});
            s.colors.push_back(glm::vec4(1.0f));
        }
        // Wound so that the face looks along its normal.
        glm::vec3 e1 = (u * 2.0f) * h, e2 = (u + v) * h;
        bool ccw = glm::dot(glm::cross(e1, e2), n * h) > 0.0f;
        if (ccw)
            s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            s.indices.insert(s.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

engine::render::MeshRef build_hand() {
    auto mesh = std::make_shared<engine::render::MeshData>();
    mesh->name = "viewmodel_hand";
    engine::render::MeshSurface skin;
    skin.material_name = "skin";
    // Palm at the origin, fingers curled forward (-Z) round the held item, the forearm
    // running back toward the lower right edge of the view.
    add_box(skin, {0.0f, 0.0f, 0.0f}, {0.042f, 0.016f, 0.05f});
    for (int i = 0; i < 4; ++i) {
        float x = -0.03f + 0.02f * float(i);
        glm::quat curl = glm::angleAxis(-0.9f, glm::vec3(1, 0, 0));
        add_box(skin, {x, 0.012f, -0.07f}, {0.0085f, 0.009f, 0.024f}, curl);
    }
    add_box(skin, {-0.05f, 0.006f, -0.02f}, {0.009f, 0.009f, 0.026f},
            glm::angleAxis(0.6f, glm::vec3(0, 1, 0)));
    engine::render::MeshSurface sleeve;
    sleeve.material_name = "sleeve";
    add_box(sleeve, {0.012f, -0.015f, 0.17f}, {0.036f, 0.032f, 0.12f},
            glm::angleAxis(0.25f, glm::vec3(0, 1, 0)) * glm::angleAxis(-0.2f, glm::vec3(1, 0, 0)));
    mesh->surfaces.push_back(std::move(skin));
    mesh->surfaces.push_back(std::move(sleeve));
    return mesh;
}

}  // namespace

Viewmodel::Viewmodel() : engine::Node3D("Viewmodel") {
    auto h = std::make_unique<engine::assets::ModelNode>("Hand", hand_mesh());
    h->set_cast_shadow(false);
    h->set_position({0.0f, -0.03f, 0.04f});
    hand = engine::WeakRef<engine::Node3D>(add_child(std::move(h)));
    set_position(REST);
}

engine::render::MeshRef Viewmodel::hand_mesh() {
    // Built once and never changed afterwards: plain shared data, like a loaded asset.
    static const engine::render::MeshRef mesh = build_hand();
    return mesh;
}

void Viewmodel::set_item(ItemRecordRef record) {
    if (engine::Node3D* old = holder.get()) old->queue_free();
    holder = {};
    item = std::move(record);
    if (!item || !_factory) return;
    const std::string& id = item->def_id;
    float size = (id == "extinguisher" || id == "roller") ? 0.3f : 0.17f;
    std::unique_ptr<engine::Node3D> model = _factory(id, size);
    if (!model) return;
    if (id == "roller") model->set_rotation_euler({0.3f, 0.0f, 0.2f});
    if (id == "extinguisher") model->set_rotation_euler({0.2f, 0.3f, 0.0f});
    holder = engine::WeakRef<engine::Node3D>(add_child(std::move(model)));
}

void Viewmodel::update_vm(double dt, const Player& owner, float dx, float dy, engine::Rng& rng) {
    bool show = !owner.held() && item && !owner.dead && !owner.cinematic_hide;
    set_visible(show);
    sway_x = float(U::damp(sway_x, -dx * 0.0006, 10.0, dt));
    sway_y = float(U::damp(sway_y, dy * 0.0006, 10.0, dt));
    float bob = std::sin(owner.bob_phase) * 0.012f * std::min(1.0f, owner.hspeed / 2.0f);
    glm::vec3 p(REST.x + sway_x, REST.y + sway_y + bob - std::abs(std::cos(owner.bob_phase)) * 0.005f, REST.z);
    float rot_x = 0.0f;
    if (owner.drink_t > 0.0f) {
        float k = std::sin(std::min(1.0f, owner.drink_t) * 3.14159265f);
        p += (glm::vec3(0.02f, -0.02f, -0.2f) - p) * k;
        rot_x = 1.6f * k;
    }
    if (owner.using_tool && item) {
        if (item->def_id == "roller") {
            use += 9.0f * float(dt);
            p += glm::vec3(-0.06f, std::sin(use) * 0.08f, -0.08f);
        } else if (item->def_id == "extinguisher") {
            p.x += float(rng.range(-0.005, 0.005)) - 0.05f;
            p.y += float(rng.range(-0.005, 0.005));
        }
    }
    set_position(p);
    set_rotation_euler({rot_x, 0.0f, 0.0f});
}

}  // namespace game
