#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/object.h"
#include "game/npc/npc_rig.h"
#include "game/player/char_animator.h"

namespace engine {
class Files;
class Node3D;
namespace assets {
class ModelNode;
}
}  // namespace engine

namespace game {

// A person's model under its node, played by the character animator: the yard's residents
// and the client. A model that will not load is an empty node without clips or a skeleton
// (the loader has said why): its owner still has its body and hitbox, and never ragdolls.
class CharRig : public NpcRig {
public:
    // Loads `rel` under `at`, scaled by `scale`; every mesh casts shadows and, with a tint,
    // is multiplied by it.
    CharRig(engine::Node3D& at, const engine::Files& files, const std::string& rel, float scale,
            CharAnimator::Clock clock, const glm::vec3* tint = nullptr);

    bool has_clip(const std::string& clip) const override { return _anim->has(clip); }
    void trigger(const std::string& clip, bool whole_body, double speed, bool hold) override;
    void release_held() override;
    void set_locomotion(const std::string& clip, double speed_scale) override;
    engine::anim::Skeleton* skeleton() const override;
    double clip_length(const std::string& clip) const override { return _anim->clip_len(clip); }
    void set_face(const std::string& shape, double weight) override;
    bool has_tree() const override;
    void set_manual(bool on) override;
    bool is_manual() const override;
    void advance(double dt) override;
    void set_tree_active(bool on) override;
    bool is_tree_active() const override;
    void set_cast_shadow(bool on) override;
    const std::string& clip() const override { return _clip; }
    double clip_speed() const override { return _speed; }

    engine::Node3D* model() const { return _model.get(); }
    CharAnimator& animator() { return *_anim; }

private:
    engine::WeakRef<engine::Node3D> _model;
    std::unique_ptr<CharAnimator> _anim;
    std::vector<engine::WeakRef<engine::assets::ModelNode>> _faces;
    std::vector<engine::WeakRef<engine::assets::ModelNode>> _meshes;
    std::string _clip, _held;
    double _speed = 1.0;
};

}  // namespace game
