#pragma once
#include <string>
#include <vector>

namespace engine::anim {
class Skeleton;
}

namespace game {

// What a person of the yard or the client needs of its character's animation. The character
// animator stands behind it; one without a model gets `ClipLog`, which only remembers what it
// was asked to play.
class NpcRig {
public:
    virtual ~NpcRig() = default;
    virtual bool has_clip(const std::string& clip) const = 0;
    // A one-shot over the whole body or the upper body alone; held: it stays on its last
    // frame until released.
    virtual void trigger(const std::string& clip, bool whole_body, double speed, bool hold) = 0;
    virtual void release_held() = 0;
    virtual void set_locomotion(const std::string& clip, double speed_scale) = 0;
    virtual bool has_skeleton() const { return skeleton() != nullptr; }
    // The model's first skeleton, or null (no ragdoll, no head turn).
    virtual engine::anim::Skeleton* skeleton() const { return nullptr; }
    // A clip's length in seconds, 0 when the model lacks it.
    virtual double clip_length(const std::string& clip) const { return has_clip(clip) ? 1.0 : 0.0; }
    // A face blend shape's weight ("angry", "happy", "confused"); nothing without face meshes.
    virtual void set_face(const std::string& /*shape*/, double /*weight*/) {}
    // Whether there is an animation tree to step or switch off.
    virtual bool has_tree() const { return false; }
    // Manual: the tree no longer advances by itself each frame; `advance` moves it on (the
    // reduced rate of a far or unseen person).
    virtual void set_manual(bool /*on*/) {}
    virtual bool is_manual() const { return false; }
    // Moves a manual tree on by dt and writes its pose; nothing for a tree that runs itself.
    virtual void advance(double /*dt*/) {}
    // Off: no time passes and no pose is written (a ragdoll drives the bones).
    virtual void set_tree_active(bool /*on*/) {}
    virtual bool is_tree_active() const { return true; }
    // Shadow casting of every mesh.
    virtual void set_cast_shadow(bool /*on*/) {}
    // The clip last asked for ("" before any) and its speed scale.
    virtual const std::string& clip() const = 0;
    virtual double clip_speed() const = 0;
};

// A rig without a model: every clip of `clips` exists; nothing is shown.
class ClipLog : public NpcRig {
public:
    explicit ClipLog(std::vector<std::string> clips = {});
    bool has_clip(const std::string& clip) const override;
    void trigger(const std::string& clip, bool whole_body, double speed, bool hold) override;
    void release_held() override { held = false; }
    void set_locomotion(const std::string& clip, double speed_scale) override;
    const std::string& clip() const override { return _clip; }
    double clip_speed() const override { return _speed; }
    bool held = false;
    bool upper_only = false;

private:
    std::vector<std::string> _clips;
    std::string _clip;
    double _speed = 1.0;
};

}  // namespace game
