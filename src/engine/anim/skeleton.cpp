/*
 * Stores a bone tree as parallel arrays indexed by bone and turns local poses into skeleton-space
 * matrices. update_pose copies the base pose to the working pose, applies the overrides, runs the
 * modifier children and then moves the attachments. Changing the working pose only marks the
 * matrices dirty, and the next global read rebuilds all of them in one forward pass. That pass
 * relies on add_bone giving a parent a lower index than its children.
 */
#include "engine/anim/skeleton.h"

#include "engine/core/log.h"

namespace engine::anim {

namespace {
const BonePose IDENTITY_POSE{};
const glm::mat4 IDENTITY_MAT(1.0f);
const std::string EMPTY_NAME;
}  // namespace

Skeleton::Skeleton(std::string name) : Node3D(std::move(name)) {
    set_process_priority(PROCESS_PRIORITY);
}

Skeleton::~Skeleton() = default;

int Skeleton::add_bone(const std::string& name, int parent, const BonePose& rest) {
    // The parent must already have an index, so it is always lower than the new bone's;
    // _refresh_globals and the walks up the tree depend on that.
    if (parent >= int(_bones.size()) || parent < -1) {
        log_warn("anim", "bone '%s' has a bad parent %d", name.c_str(), parent);
        return -1;
    }
    int index = int(_bones.size());
    _bones.push_back({name, parent, rest});
    _by_name.emplace(name, index);  // the first bone of a name wins
    _base.push_back(rest);
    _pose.push_back(rest);
    _overrides.emplace_back();
    _globals_dirty = true;
    return index;
}

int Skeleton::find_bone(std::string_view name) const {
    auto it = _by_name.find(std::string(name));
    return it == _by_name.end() ? -1 : it->second;
}

const std::string& Skeleton::bone_name(int bone) const {
    return _valid(bone) ? _bones[bone].name : EMPTY_NAME;
}

int Skeleton::bone_parent(int bone) const {
    return _valid(bone) ? _bones[bone].parent : -1;
}

bool Skeleton::is_bone_in_subtree(int bone, int root) const {
    if (!_valid(bone) || !_valid(root)) return false;
    // Parent indices fall at each step, so the walk ends at a root's -1.
    for (int b = bone; b >= 0; b = _bones[b].parent)
        if (b == root) return true;
    return false;
}

const BonePose& Skeleton::bone_rest(int bone) const {
    return _valid(bone) ? _bones[bone].rest : IDENTITY_POSE;
}

glm::mat4 Skeleton::bone_rest_global(int bone) const {
    glm::mat4 m(1.0f);
    // Each ancestor is multiplied on from the left, giving root * ... * parent * bone. A bad index
    // leaves the identity.
    for (int b = bone; _valid(b); b = _bones[b].parent) m = _bones[b].rest.matrix() * m;
    return m;
}

const BonePose& Skeleton::base_pose(int bone) const {
    return _valid(bone) ? _base[bone] : IDENTITY_POSE;
}

void Skeleton::set_base_pose(int bone, const BonePose& pose) {
    // The working pose is not touched, so the change shows after the next update_pose.
    if (_valid(bone)) _base[bone] = pose;
}

void Skeleton::reset_base_pose() {
    for (size_t i = 0; i < _bones.size(); ++i) _base[i] = _bones[i].rest;
}

void Skeleton::set_base_global_pose(int bone, const glm::mat4& m) {
    if (!_valid(bone)) return;
    int parent = _bones[bone].parent;
    // Solves parent_global * local = m for the local matrix. The parent's matrix comes from the
    // working pose, which is why parents have to be set first.
    glm::mat4 local = parent >= 0 ? glm::inverse(bone_global_pose(parent)) * m : m;
    BonePose p = BonePose::from_matrix(local);
    _base[bone] = p;
    // Children placed next read this bone through the working pose.
    _pose[bone] = p;
    _globals_dirty = true;
}

const BonePose& Skeleton::bone_pose(int bone) const {
    return _valid(bone) ? _pose[bone] : IDENTITY_POSE;
}

void Skeleton::set_bone_pose(int bone, const BonePose& pose) {
    if (!_valid(bone)) return;
    _pose[bone] = pose;
    _globals_dirty = true;
    ++_pose_version;
}

void Skeleton::set_bone_pose_rotation(int bone, const glm::quat& q) {
    if (!_valid(bone)) return;
    _pose[bone].rotation = q;
    _globals_dirty = true;
    ++_pose_version;
}

void Skeleton::_refresh_globals() const {
    if (!_globals_dirty) return;
    _globals.resize(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        int p = _bones[i].parent;
        // The parent's matrix is already rebuilt at this point because p is less than i.
        _globals[i] = p >= 0 ? _globals[p] * _pose[i].matrix() : _pose[i].matrix();
    }
    _globals_dirty = false;
}

const glm::mat4& Skeleton::bone_global_pose(int bone) const {
    if (!_valid(bone)) return IDENTITY_MAT;
    _refresh_globals();
    return _globals[bone];
}

const std::vector<glm::mat4>& Skeleton::global_poses() const {
    _refresh_globals();
    return _globals;
}

void Skeleton::set_bone_override(int bone, const glm::quat& rotation, float weight,
                                 OverrideMode mode) {
    if (!_valid(bone)) return;
    // Normalized once here, so the slerps in update_pose start from a unit quaternion.
    _overrides[bone] = {glm::normalize(rotation), weight, mode, true};
    _has_overrides = true;
}

void Skeleton::clear_bone_override(int bone) {
    // _has_overrides stays set, since other bones may still have one; update_pose skips the
    // entries that are off.
    if (_valid(bone)) _overrides[bone].on = false;
}

void Skeleton::clear_bone_overrides() {
    for (Override& o : _overrides) o.on = false;
    _has_overrides = false;
}

void Skeleton::update_pose(double dt) {
    // Starting again from the base keeps overrides and modifiers from piling up from frame to
    // frame.
    _pose = _base;
    if (_has_overrides) {
        for (size_t i = 0; i < _bones.size(); ++i) {
            const Override& o = _overrides[i];
            if (!o.on || o.weight <= 0.0f) continue;
            float w = o.weight > 1.0f ? 1.0f : o.weight;
            glm::quat& r = _pose[i].rotation;
            // In add mode the override is first scaled by a slerp from the identity: a 90 degree
            // turn at weight 0.5 adds 45 degrees in the bone's own frame. Replace mode slerps from
            // the animated rotation instead.
            if (o.mode == OverrideMode::add)
                r = glm::normalize(r * slerp_shortest(glm::quat(1, 0, 0, 0), o.rotation, w));
            else
                r = slerp_shortest(r, o.rotation, w);
        }
    }
    _globals_dirty = true;
    for (const auto& child : children()) {
        auto* mod = dynamic_cast<SkeletonModifier*>(child.get());
        if (!mod || !mod->is_active() || mod->is_queued_for_deletion()) continue;
        float w = mod->influence();
        if (w <= 0.0f) continue;
        // A modifier writes its result at full strength, so the pose it was given is kept for the
        // mix below. At influence 1 no mix is needed and the copy is skipped.
        if (w < 1.0f) _scratch = _pose;
        mod->process_modification(*this, dt);
        if (w < 1.0f) {
            for (size_t i = 0; i < _pose.size(); ++i)
                _pose[i] = blend_pose(_scratch[i], _pose[i], w);
            // The blend writes _pose directly, and the modifier may have caused the matrices to be
            // rebuilt from its unblended result.
            _globals_dirty = true;
        }
    }
    ++_pose_version;
    // A separate pass after the modifiers, so attachments see the final pose whatever the order of
    // the children.
    for (const auto& child : children())
        if (auto* att = dynamic_cast<BoneAttachment*>(child.get())) att->follow(*this);
}

void Skeleton::compute_joint_matrices(const std::vector<int>& joint_bones,
                                      const std::vector<glm::mat4>& inverse_bind,
                                      std::vector<glm::mat4>& out) const {
    _refresh_globals();
    out.resize(joint_bones.size());
    for (size_t j = 0; j < joint_bones.size(); ++j) {
        int b = joint_bones[j];
        if (!_valid(b)) {
            out[j] = glm::mat4(1.0f);
            continue;
        }
        // A joint without an inverse bind matrix is treated as if it had the identity.
        out[j] = j < inverse_bind.size() ? _globals[b] * inverse_bind[j] : _globals[b];
    }
}

BoneAttachment::BoneAttachment(std::string bone_name, std::string name)
    : Node3D(std::move(name)), _bone_name(std::move(bone_name)) {}

void BoneAttachment::set_bone_name(std::string bone) {
    _bone_name = std::move(bone);
    _resolved_for = nullptr;
}

void BoneAttachment::follow(const Skeleton& skeleton) {
    // The name is looked up once per skeleton, and a miss is remembered as -1 too. set_bone_name
    // clears the memory and forces a new lookup.
    if (_resolved_for != &skeleton) {
        _bone = skeleton.find_bone(_bone_name);
        _resolved_for = &skeleton;
    }
    if (_bone >= 0) set_transform(skeleton.bone_global_pose(_bone));
}

}  // namespace engine::anim
