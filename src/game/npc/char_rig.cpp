/*
 * Loads a character model, hangs it under a node and plays clips on it through a `CharAnimator`.
 * The constructor gathers weak references to the meshes once, and the shadow and face setters
 * later walk those lists instead of the scene tree. Clip requests go on to the animator, while the
 * rig keeps the name and speed of the last one for its callers to read back. The animation tree
 * may be absent, so the methods that reach for it test the pointer first.
 */
#include "game/npc/char_rig.h"

#include <functional>

#include "engine/anim/animation_player.h"
#include "engine/anim/skeleton.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/io/files.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/node3d.h"

namespace game {

namespace {

// Depth first, the node itself before its children, so a model whose root is a mesh is counted
// too.
void each_mesh(engine::Node& n, const std::function<void(engine::assets::ModelNode&)>& fn) {
    if (auto* m = dynamic_cast<engine::assets::ModelNode*>(&n)) fn(*m);
    for (const auto& c : n.children()) each_mesh(*c, fn);
}

}  // namespace

CharRig::CharRig(engine::Node3D& at, const engine::Files& files, const std::string& rel,
                 float scale, CharAnimator::Clock clock, const glm::vec3* tint) {
    std::unique_ptr<engine::Node3D> model = engine::assets::load_model_scene(files.game_path(rel));
    if (scale != 1.0f) model->set_scale(glm::vec3(scale));
    each_mesh(*model, [this, tint](engine::assets::ModelNode& m) {
        m.set_cast_shadow(true);
        _meshes.emplace_back(&m);
        if (m.blend_shape_count() > 0) _faces.emplace_back(&m);
        if (!tint) return;
        // The tint multiplies the picture: each surface gets its own copy of its material
        // with the albedo multiplied (the lit colour is albedo times light, so the product is
        // the same); the shared materials of the model stay as they are.
        for (size_t i = 0; i < m.surface_count(); ++i) {
            const engine::render::MaterialRef base = m.surface_material(i);
            auto mat = base ? std::make_shared<engine::render::MaterialDesc>(*base)
                            : std::make_shared<engine::render::MaterialDesc>();
            // Alpha is kept: albedo (0.8, 0.5, 1, 0.5) under tint (0.5, 1, 1) becomes (0.4, 0.5,
            // 1, 0.5).
            mat->albedo = glm::vec4(glm::vec3(mat->albedo) * *tint, mat->albedo.a);
            m.set_surface_material(i, std::move(mat));
        }
    });
    auto* node = static_cast<engine::Node3D*>(at.add_child(std::move(model)));
    _model = engine::WeakRef<engine::Node3D>(node);
    _anim = std::make_unique<CharAnimator>(node, std::move(clock));
}

// A clip the model lacks changes nothing, not even the reported clip. The name of a held clip is
// kept so that `release_held` needs no argument.
void CharRig::trigger(const std::string& clip, bool whole_body, double speed, bool hold) {
    if (!_anim->has(clip)) return;
    _anim->trigger(clip, whole_body, float(speed), hold);
    if (hold) _held = clip;
    _clip = clip;
    _speed = speed;
}

void CharRig::release_held() {
    if (_held.empty()) return;
    _anim->release(_held);
    _held.clear();
}

// Unlike `trigger`, an unknown clip is still handed to the animator, and the rig then reports
// "idle" as the clip in force.
void CharRig::set_locomotion(const std::string& clip, double speed_scale) {
    _anim->set_loco(clip, float(speed_scale));
    _clip = _anim->has(clip) ? clip : "idle";
    _speed = speed_scale;
}

engine::anim::Skeleton* CharRig::skeleton() const {
    engine::Node3D* m = _model.get();
    return m ? m->find_child_of_type<engine::anim::Skeleton>(true) : nullptr;
}

bool CharRig::has_tree() const {
    return _anim->tree() != nullptr;
}

void CharRig::set_manual(bool on) {
    if (engine::anim::AnimationPlayer* ap = _anim->tree()) ap->set_manual_advance(on);
}

bool CharRig::is_manual() const {
    const engine::anim::AnimationPlayer* ap = _anim->tree();
    return ap && ap->is_manual_advance();
}

// Outside manual mode, or with the tree inactive, `dt` is dropped, so an owner can call this every
// frame whatever the mode.
void CharRig::advance(double dt) {
    engine::anim::AnimationPlayer* ap = _anim->tree();
    if (ap && ap->is_manual_advance() && ap->is_active()) ap->advance(dt);
}

void CharRig::set_tree_active(bool on) {
    if (engine::anim::AnimationPlayer* ap = _anim->tree()) ap->set_active(on);
}

// A rig without a tree reports itself active.
bool CharRig::is_tree_active() const {
    const engine::anim::AnimationPlayer* ap = _anim->tree();
    return !ap || ap->is_active();
}

void CharRig::set_cast_shadow(bool on) {
    for (auto& m : _meshes)
        if (engine::assets::ModelNode* n = m.get()) n->set_cast_shadow(on);
}

void CharRig::set_face(const std::string& shape, double weight) {
    for (auto& f : _faces)
        if (engine::assets::ModelNode* m = f.get()) m->set_blend_shape(shape, float(weight));
}

}  // namespace game
