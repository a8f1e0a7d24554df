#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/bone_pose.h"
#include "engine/scene/node3d.h"

namespace engine::anim {

class SkeletonModifier;

// How a bone override combines with the animated rotation: `add` turns the bone further
// (animated rotation times the override, in the bone's own frame), `replace` blends the
// animated rotation toward the override.
enum class OverrideMode { add, replace };

// A hierarchy of named bones with a rest pose and a current pose, in skeleton space (the
// skeleton node's own frame). Bones are stored parents first.
//
// Each frame the pose is built in order: the base pose (what the animation player or code
// set), then the per-bone overrides, then the modifier children (SkeletonModifier nodes,
// in child order), and the bone attachments are moved last. Skinned meshes read the
// result through joint_matrices.
class Skeleton : public Node3D {
public:
    // Runs after animation players (which write the base pose) and before game nodes.
    static constexpr int PROCESS_PRIORITY = -10;

    explicit Skeleton(std::string name = "Skeleton");
    ~Skeleton() override;

    // Adds a bone; the parent (-1 for a root) must already exist. Returns the index, or -1
    // (and a log line) for a bad parent.
    int add_bone(const std::string& name, int parent, const BonePose& rest);

    void frame_update(double dt) override { update_pose(dt); }

    int bone_count() const { return int(_bones.size()); }
    int find_bone(std::string_view name) const;         // -1 when absent
    const std::string& bone_name(int bone) const;       // "" for a bad index
    int bone_parent(int bone) const;                    // -1 for a root or a bad index
    bool is_bone_in_subtree(int bone, int root) const;  // bone == root or below it
    const BonePose& bone_rest(int bone) const;
    glm::mat4 bone_rest_global(int bone) const;  // skeleton space

    // Base pose: the animation's output. Bad indices are ignored.
    const BonePose& base_pose(int bone) const;
    void set_base_pose(int bone, const BonePose& pose);
    void reset_base_pose();  // every bone to rest
    // Sets the base pose so that the bone lands at `m` (skeleton space) under the current
    // pose of its parent; used when physics drives the bones. Call parents first.
    void set_base_global_pose(int bone, const glm::mat4& m);

    // Working pose, valid after update_pose; modifiers read and change it.
    const BonePose& bone_pose(int bone) const;
    void set_bone_pose(int bone, const BonePose& pose);
    void set_bone_pose_rotation(int bone, const glm::quat& q);
    const glm::mat4& bone_global_pose(int bone) const;  // skeleton space; identity if bad
    glm::vec3 bone_global_position(int bone) const { return glm::vec3(bone_global_pose(bone)[3]); }
    const std::vector<glm::mat4>& global_poses() const;

    // Per-bone rotation overrides, kept until cleared, applied after the base pose.
    void set_bone_override(int bone, const glm::quat& rotation, float weight,
                           OverrideMode mode = OverrideMode::add);
    void clear_bone_override(int bone);
    void clear_bone_overrides();

    // Rebuilds the working pose: base, overrides, modifiers, attachments.
    void update_pose(double dt = 0.0);
    // Bumped by every update_pose and every direct change of the working pose.
    uint64_t pose_version() const { return _pose_version; }

    // Skinning matrices (skeleton space): bone global pose times inverse bind matrix, one
    // per joint. A joint naming a missing bone gets the identity.
    void compute_joint_matrices(const std::vector<int>& joint_bones,
                                const std::vector<glm::mat4>& inverse_bind,
                                std::vector<glm::mat4>& out) const;

private:
    struct Bone {
        std::string name;
        int parent = -1;
        BonePose rest;
    };
    struct Override {
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float weight = 0.0f;
        OverrideMode mode = OverrideMode::add;
        bool on = false;
    };
    bool _valid(int bone) const { return bone >= 0 && bone < int(_bones.size()); }
    void _refresh_globals() const;

    std::vector<Bone> _bones;
    std::unordered_map<std::string, int> _by_name;
    std::vector<BonePose> _base;
    std::vector<BonePose> _pose;
    std::vector<Override> _overrides;
    bool _has_overrides = false;
    mutable std::vector<glm::mat4> _globals;
    mutable bool _globals_dirty = true;
    uint64_t _pose_version = 0;
    std::vector<BonePose> _scratch;  // pose before a modifier with partial influence
};

// A node that adds to the pose of its parent skeleton after the animation; put it under a
// Skeleton. `influence` blends its result with the pose it was given.
class SkeletonModifier : public Node {
public:
    explicit SkeletonModifier(std::string name = "SkeletonModifier") : Node(std::move(name)) {}

    virtual void process_modification(Skeleton& skeleton, double dt) = 0;

    bool is_active() const { return _active; }
    void set_active(bool on) { _active = on; }
    float influence() const { return _influence; }
    void set_influence(float w) { _influence = w < 0 ? 0 : (w > 1 ? 1 : w); }

private:
    bool _active = true;
    float _influence = 1.0f;
};

// A node that follows one bone of its parent skeleton (found by name when the pose is
// updated); children put on it ride the bone. A missing bone leaves it where it is.
class BoneAttachment : public Node3D {
public:
    explicit BoneAttachment(std::string bone_name, std::string name = "BoneAttachment");

    const std::string& bone_name() const { return _bone_name; }
    void set_bone_name(std::string bone);
    int bone_index() const { return _bone; }
    // Moves onto the bone of `skeleton` (its parent).
    void follow(const Skeleton& skeleton);

private:
    std::string _bone_name;
    int _bone = -1;
    const Skeleton* _resolved_for = nullptr;
};

}  // namespace engine::anim
