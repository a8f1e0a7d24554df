/*
 * Runs clip playback on two layers and writes the blended result to bones, nodes and blend shapes.
 * Calls such as play, stop and seek just edit a layer's Playback records; the pose work happens in
 * advance, which binds if needed, steps time, evaluates the base layer, lays the upper layer over
 * it, writes the targets and then emits the finished signals. Binding turns track names into
 * indices of shared slot arrays, so changing clips, the root or a mask clears _bound. Playback
 * refers to clips by index, which holds because entries are replaced in place and not removed.
 */
#include "engine/anim/animation_player.h"

#include <algorithm>

#include "engine/anim/skeleton.h"
#include "engine/core/log.h"

namespace engine::anim {

struct AnimationPlayer::Slot {
    WeakRef<Skeleton> skeleton;  // a bone slot when set
    int bone = -1;
    WeakRef<Node3D> node;  // else a node slot
    // The pose for channels a clip does not key: the bone's rest pose, or the node's transform as
    // it was at bind time.
    BonePose rest;
};

struct AnimationPlayer::MorphSlot {
    WeakRef<Node> node;
    BlendShapeTarget* target = nullptr;  // only used after the node is checked alive
};

namespace {
// Lets current_clip return a reference that outlives the call when nothing plays.
const std::string NO_CLIP;

// Visits a parent before its children. The order matters to _bind, where the first skeleton with a
// given bone name gets the slot.
void collect_skeletons(Node* n, std::vector<Skeleton*>& out) {
    if (auto* s = dynamic_cast<Skeleton*>(n)) out.push_back(s);
    for (const auto& c : n->children()) collect_skeletons(c.get(), out);
}

Node* find_named(Node* root, const std::string& name) {
    if (root->name() == name) return root;
    return root->find_child(name, true);
}
}  // namespace

AnimationPlayer::AnimationPlayer(std::string name) : Node(std::move(name)) {
    set_process_priority(PROCESS_PRIORITY);
}

// Defined here because destroying the slot vectors needs the complete Slot and MorphSlot types.
AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::frame_update(double dt) {
    if (_active && !_manual) advance(dt);
}

void AnimationPlayer::add_clip(ClipRef clip) {
    if (!clip) return;
    auto it = _by_name.find(clip->name);
    // The loop mode restarts from the clip's own, so replacing a clip also drops a mode set
    // through set_loop_mode.
    Entry e{clip, clip->loop_mode, {}, {}};
    if (it != _by_name.end()) {
        // Keeps the old index, so a layer playing this name carries on with the new clip at its
        // current time.
        _clips[it->second] = std::move(e);
    } else {
        // The index must be taken before push_back, while size() is still the new entry's
        // position.
        _by_name.emplace(clip->name, int(_clips.size()));
        _clips.push_back(std::move(e));
    }
    // The new entry has no slot lists yet, and _eval indexes them by track, so a bind has to come
    // before the next evaluation.
    _bound = false;
}

int AnimationPlayer::_find(const std::string& name) const {
    auto it = _by_name.find(name);
    return it == _by_name.end() ? -1 : it->second;
}

int AnimationPlayer::_find_or_warn(const std::string& name, int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) {
        log_warn("anim", "no animation layer %d", layer);
        return -1;
    }
    int i = _find(name);
    // insert reports true just the first time a name is added, which limits the warning to one per
    // name; the result is -1 either way.
    if (i < 0 && _warned.insert(name).second)
        log_warn("anim", "%s: no clip '%s'", this->name().c_str(), name.c_str());
    return i;
}

bool AnimationPlayer::has_clip(const std::string& name) const {
    return _find(name) >= 0;
}

ClipRef AnimationPlayer::clip(const std::string& name) const {
    int i = _find(name);
    return i < 0 ? nullptr : _clips[i].clip;
}

std::vector<std::string> AnimationPlayer::clip_names() const {
    std::vector<std::string> out;
    for (const Entry& e : _clips) out.push_back(e.clip->name);
    return out;
}

float AnimationPlayer::clip_length(const std::string& name) const {
    int i = _find(name);
    return i < 0 ? 0.0f : _clips[i].clip->length;
}

void AnimationPlayer::set_loop_mode(const std::string& name, LoopMode mode) {
    int i = _find(name);
    // _step reads this mode on each advance, so the change also reaches a clip that is already
    // playing.
    if (i >= 0) _clips[i].loop = mode;
}

LoopMode AnimationPlayer::loop_mode(const std::string& name) const {
    int i = _find(name);
    return i < 0 ? LoopMode::none : _clips[i].loop;
}

void AnimationPlayer::set_root(Node3D* root) {
    _root = WeakRef<Node3D>(root);
    // Tells "no root chosen" from "the chosen root is gone". The weak reference is null in both
    // cases, but only the first falls back to the parent.
    _root_set = root != nullptr;
    _bound = false;
}

void AnimationPlayer::_start(Layer& L, int clip, float blend, float speed, bool once) {
    bool had_clip = L.cur.clip >= 0;
    // The upper layer fades in from the base even from nothing; the base layer only
    // cross-fades from a clip it showed.
    if (blend > 0.0f && (had_clip || &L != &_layers[BASE])) {
        // A layer holds one outgoing playback, so a clip still fading out from an earlier switch
        // gives way to the current one.
        L.prev = L.cur;
        L.fade_total = L.fade_left = blend;
    } else {
        L.prev = {};
        L.fade_total = L.fade_left = 0.0f;
    }
    // Comes after prev has been copied from cur. The new playback starts at time 0 and unfinished.
    L.cur = {clip, 0.0f, speed, once, false};
}

bool AnimationPlayer::play(const std::string& name, float blend, float speed, int layer) {
    int i = _find_or_warn(name, layer);
    if (i < 0) return false;
    Layer& L = _layers[layer];
    // A one-shot of the same clip does not count as already playing: it would end and hand the
    // layer back, so it is replaced by a normal playback.
    if (L.cur.clip == i && !L.one_shot) {
        L.cur.speed = speed;
        return true;
    }
    // Cancels the pending return. resume may keep its old value, since it is read just while
    // one_shot is set.
    L.one_shot = false;
    _start(L, i, blend, speed, false);
    return true;
}

bool AnimationPlayer::play_from_start(const std::string& name, float blend, float speed,
                                      int layer) {
    int i = _find_or_warn(name, layer);
    if (i < 0) return false;
    Layer& L = _layers[layer];
    L.one_shot = false;
    _start(L, i, blend, speed, false);
    return true;
}

bool AnimationPlayer::play_one_shot(const std::string& name, float blend, float speed, int layer) {
    int i = _find_or_warn(name, layer);
    if (i < 0) return false;
    Layer& L = _layers[layer];
    // Has to run before _start, which overwrites cur.
    if (!L.one_shot) L.resume = L.cur;  // a one-shot over a one-shot returns to the same loop
    L.one_shot = true;
    L.one_shot_blend = blend;
    _start(L, i, blend, speed, true);
    return true;
}

void AnimationPlayer::stop(int layer, float blend) {
    if (layer < 0 || layer >= LAYER_COUNT) return;
    Layer& L = _layers[layer];
    L.one_shot = false;
    L.resume = {};
    // The base layer has nothing beneath it to fade to, so it drops its clip at once and advance
    // stops writing its pose.
    if (layer == BASE || blend <= 0.0f || L.cur.clip < 0) {
        L.prev = {};
        L.fade_left = L.fade_total = 0.0f;
    } else {
        // With cur empty and prev set, _eval_layer blends from the old clip towards the pose of
        // the layer below until the fade runs out.
        L.prev = L.cur;
        L.fade_total = L.fade_left = blend;
    }
    L.cur = {};
}

void AnimationPlayer::seek(float seconds, int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return;
    Playback& p = _layers[layer].cur;
    if (p.clip < 0) return;
    LoopMode mode = p.once ? LoopMode::none : _clips[p.clip].loop;
    // Seeking to 2.5 in a 2 second clip lands on 0.5 when it loops and on 2 when it does not.
    p.time = wrap_clip_time(seconds, _length(p), mode);
    // Lets _step move an ended clip again; one left at its end finishes, and is reported, once
    // more on the next advance.
    p.finished = false;
}

void AnimationPlayer::set_speed_scale(float scale, int layer) {
    if (layer >= 0 && layer < LAYER_COUNT) _layers[layer].speed_scale = scale;
}

float AnimationPlayer::speed_scale(int layer) const {
    return layer >= 0 && layer < LAYER_COUNT ? _layers[layer].speed_scale : 1.0f;
}

const std::string& AnimationPlayer::current_clip(int layer) const {
    if (layer < 0 || layer >= LAYER_COUNT || _layers[layer].cur.clip < 0) return NO_CLIP;
    // Refers to the name inside the clip, so copy it before replacing that clip.
    return _clips[_layers[layer].cur.clip].clip->name;
}

float AnimationPlayer::current_position(int layer) const {
    if (layer < 0 || layer >= LAYER_COUNT) return 0.0f;
    return _layers[layer].cur.clip < 0 ? 0.0f : _layers[layer].cur.time;
}

bool AnimationPlayer::is_playing(int layer) const {
    if (layer < 0 || layer >= LAYER_COUNT) return false;
    return _layers[layer].cur.clip >= 0 && !_layers[layer].cur.finished;
}

bool AnimationPlayer::is_one_shot_active(int layer) const {
    return layer >= 0 && layer < LAYER_COUNT && _layers[layer].one_shot;
}

void AnimationPlayer::set_layer_mask_root(int layer, const std::string& bone_name) {
    if (layer < 0 || layer >= LAYER_COUNT) return;
    _layers[layer].mask_root = bone_name;
    // The root bone and the name list exclude each other, so setting one clears the other. With
    // both empty the mask covers every bone.
    _layers[layer].mask_names.clear();
    _bound = false;
}

void AnimationPlayer::set_layer_mask(int layer, std::vector<std::string> bone_names) {
    if (layer < 0 || layer >= LAYER_COUNT) return;
    _layers[layer].mask_root.clear();
    _layers[layer].mask_names = std::move(bone_names);
    _bound = false;
}

void AnimationPlayer::set_layer_weight(int layer, float weight) {
    if (layer >= 0 && layer < LAYER_COUNT) _layers[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

float AnimationPlayer::layer_weight(int layer) const {
    return layer >= 0 && layer < LAYER_COUNT ? _layers[layer].weight : 0.0f;
}

void AnimationPlayer::_bind() {
    _bound = true;
    _slots.clear();
    _morph_slots.clear();
    // A chosen root that no longer exists gives null here, and then no track resolves.
    Node3D* root = _root_set ? _root.get() : dynamic_cast<Node3D*>(parent());
    std::unordered_map<std::string, int> slot_of;
    if (root) {
        std::vector<Skeleton*> skels;
        collect_skeletons(root, skels);
        for (Skeleton* s : skels)
            for (int b = 0; b < s->bone_count(); ++b)
                if (slot_of.emplace(s->bone_name(b), int(_slots.size())).second)
                    _slots.push_back({WeakRef<Skeleton>(s), b, {}, s->bone_rest(b)});
    }
    std::unordered_map<std::string, int> morph_of;
    for (Entry& e : _clips) {
        // Sized before the root check, so that the lists match the track counts _eval walks even
        // when nothing can be resolved.
        e.track_slots.assign(e.clip->tracks.size(), -1);
        e.morph_slots.assign(e.clip->morph_tracks.size(), -1);
        if (!root) continue;
        for (size_t t = 0; t < e.clip->tracks.size(); ++t) {
            const std::string& target = e.clip->tracks[t].target;
            auto it = slot_of.find(target);
            // Bones were entered first and so win over nodes of the same name. A node found here
            // is entered too, and later tracks and clips with that target share its slot.
            if (it == slot_of.end()) {
                auto* n = dynamic_cast<Node3D*>(find_named(root, target));
                if (!n) continue;
                it = slot_of.emplace(target, int(_slots.size())).first;
                _slots.push_back({{},
                                  -1,
                                  WeakRef<Node3D>(n),
                                  BonePose{n->position(), n->rotation(), n->scale()}});
            }
            e.track_slots[t] = it->second;
        }
        for (size_t t = 0; t < e.clip->morph_tracks.size(); ++t) {
            const std::string& target = e.clip->morph_tracks[t].target;
            auto it = morph_of.find(target);
            // Clips that key the same mesh share one slot, which is what lets _eval_layer
            // cross-fade their weights.
            if (it == morph_of.end()) {
                Node* n = find_named(root, target);
                auto* bs = dynamic_cast<BlendShapeTarget*>(n);
                if (!bs) continue;
                it = morph_of.emplace(target, int(_morph_slots.size())).first;
                _morph_slots.push_back({WeakRef<Node>(n), bs});
            }
            e.morph_slots[t] = it->second;
        }
    }
    _rest.resize(_slots.size());
    for (size_t i = 0; i < _slots.size(); ++i) _rest[i] = _slots[i].rest;
    // Needs the finished slot list, as each mask holds one flag per slot.
    _bind_masks();
}

void AnimationPlayer::_bind_masks() {
    for (Layer& L : _layers) {
        L.slot_in_mask.assign(_slots.size(), 0);
        bool whole = L.mask_root.empty() && L.mask_names.empty();
        for (size_t i = 0; i < _slots.size(); ++i) {
            Skeleton* s = _slots[i].skeleton.get();
            // Node slots keep flag 0 even for a mask of every bone, so the upper layer drives
            // bones alone.
            if (!s) continue;
            int b = _slots[i].bone;
            if (whole) {
                L.slot_in_mask[i] = 1;
            } else if (!L.mask_root.empty()) {
                L.slot_in_mask[i] = s->is_bone_in_subtree(b, s->find_bone(L.mask_root));
            } else {
                const std::string& n = s->bone_name(b);
                L.slot_in_mask[i] =
                    std::find(L.mask_names.begin(), L.mask_names.end(), n) != L.mask_names.end();
            }
        }
    }
}

float AnimationPlayer::_length(const Playback& p) const {
    return p.clip < 0 ? 0.0f : _clips[p.clip].clip->length;
}

void AnimationPlayer::_step(Layer& L, Playback& p, float dt) {
    // The finished check also keeps an ended clip from being reported on every advance.
    if (p.clip < 0 || p.finished) return;
    float len = _length(p);
    LoopMode mode = p.once ? LoopMode::none : _clips[p.clip].loop;
    // Both speeds multiply: dt 0.1 at speed 2 and layer scale 0.5 moves the clip by 0.1 seconds.
    p.time += dt * p.speed * L.speed_scale;
    if (mode == LoopMode::loop) {
        p.time = wrap_clip_time(p.time, len, mode);
    } else if (p.time >= len) {
        p.time = len;
        p.finished = true;
        // Collected here and emitted at the end of advance, once the poses are written.
        _finished_now.push_back(_clips[p.clip].clip->name);
    } else if (p.time < 0.0f) {
        // Reverse play of a clip that does not loop waits at the start and does not count as
        // finished.
        p.time = 0.0f;
    }
}

void AnimationPlayer::_eval(const Playback& p, std::vector<BonePose>& out,
                            std::vector<std::vector<float>>* morphs,
                            std::vector<uint8_t>* touched) {
    // Starting from rest means a bone this clip does not key goes to its rest pose instead of
    // keeping what the previous clip left there. Needs p.clip >= 0 and a completed bind.
    out = _rest;
    const Entry& e = _clips[p.clip];
    const AnimationClip& c = *e.clip;
    for (size_t t = 0; t < c.tracks.size(); ++t) {
        int s = e.track_slots[t];
        if (s >= 0) c.tracks[t].sample(p.time, out[s]);
    }
    if (!morphs) return;
    // The weight buffers keep data from earlier frames; these flags mark which slots this clip
    // filled now. touched must be given whenever morphs is.
    touched->assign(_morph_slots.size(), 0);
    for (size_t t = 0; t < c.morph_tracks.size(); ++t) {
        int s = e.morph_slots[t];
        if (s < 0) continue;
        c.morph_tracks[t].sample(p.time, (*morphs)[s]);
        (*touched)[s] = 1;
    }
}

// The current clip goes to out and _morph_b, the outgoing one to _tmp_a and _morph_a, and the mix
// ends up in out and _morph_b. `input` stands in for whichever side has no clip. False means the
// layer adds nothing and out was not written.
bool AnimationPlayer::_eval_layer(const Layer& L, const std::vector<BonePose>& input,
                                  std::vector<BonePose>& out, bool with_morphs) {
    bool fading = L.fade_left > 0.0f && L.fade_total > 0.0f;
    if (L.cur.clip < 0 && !fading) return false;
    auto* mb = with_morphs ? &_morph_b : nullptr;
    auto* mb_on = with_morphs ? &_morph_b_on : nullptr;
    if (with_morphs) _morph_b_on.assign(_morph_slots.size(), 0);
    if (L.cur.clip >= 0)
        _eval(L.cur, out, mb, mb_on);
    else
        out = input;
    if (with_morphs) _morph_a_on.assign(_morph_slots.size(), 0);
    if (fading) {
        // The share of the new clip: with 0.1 of 0.25 seconds left, w is 0.6.
        float w = 1.0f - L.fade_left / L.fade_total;
        if (L.prev.clip >= 0)
            _eval(L.prev, _tmp_a, with_morphs ? &_morph_a : nullptr,
                  with_morphs ? &_morph_a_on : nullptr);
        else
            _tmp_a = input;
        for (size_t i = 0; i < out.size(); ++i) out[i] = blend_pose(_tmp_a[i], out[i], w);
        if (with_morphs) {
            // A weight keyed by both clips cross-fades; one keyed by one clip only is taken
            // from it (the mesh's own value is not known here).
            for (size_t s = 0; s < _morph_slots.size(); ++s) {
                if (_morph_a_on[s] && _morph_b_on[s]) {
                    std::vector<float>& b = _morph_b[s];
                    const std::vector<float>& a = _morph_a[s];
                    for (size_t j = 0; j < std::min(a.size(), b.size()); ++j)
                        b[j] = a[j] + (b[j] - a[j]) * w;
                } else if (_morph_a_on[s]) {
                    // advance reads just the _morph_b pair, so weights from the outgoing clip are
                    // moved there.
                    _morph_b[s] = _morph_a[s];
                    _morph_b_on[s] = 1;
                }
            }
        }
    }
    return true;
}

void AnimationPlayer::advance(double dt_in) {
    if (!_bound) _bind();
    float dt = float(dt_in);
    _finished_now.clear();
    for (Layer& L : _layers) {
        _step(L, L.cur, dt);
        if (L.fade_left > 0.0f) {
            // The outgoing clip keeps moving while it fades. The fade itself runs on plain dt,
            // whatever the clip and layer speeds.
            _step(L, L.prev, dt);
            L.fade_left = std::max(0.0f, L.fade_left - dt);
            if (L.fade_left <= 0.0f) L.prev = {};
        }
        if (L.one_shot && L.cur.clip >= 0) {
            float len = _length(L.cur);
            // A 1 second one-shot with a 0.25 blend turns back at 0.75, leaving the rest of the
            // clip for the fade.
            bool near_end = L.cur.finished || L.cur.time >= len - L.one_shot_blend;
            if (near_end && L.resume.clip >= 0) {
                Playback back = L.resume;
                L.one_shot = false;
                L.resume = {};
                L.prev = L.cur;
                L.fade_total = L.fade_left = L.one_shot_blend;
                // The interrupted clip stood still meanwhile and goes on from the time it was
                // saved at.
                L.cur = back;
                L.cur.finished = false;
                if (L.one_shot_blend <= 0.0f) L.prev = {};
            } else if (L.cur.finished) {
                // With nothing to return to, the clip stays in cur as finished, and _eval keeps
                // sampling its last pose.
                L.one_shot = false;
            }
        }
    }

    // What the targets show now: bones their skeleton's base pose, nodes their transform.
    _input.resize(_slots.size());
    // This snapshot is what a layer fades from or to where it has no clip, and the pose under the
    // upper layer when the base is idle.
    for (size_t i = 0; i < _slots.size(); ++i) {
        const Slot& s = _slots[i];
        if (Skeleton* sk = s.skeleton.get())
            _input[i] = sk->base_pose(s.bone);
        else if (Node3D* n = s.node.get())
            _input[i] = {n->position(), n->rotation(), n->scale()};
        else
            _input[i] = s.rest;
    }
    _morph_a.resize(_morph_slots.size());
    _morph_b.resize(_morph_slots.size());
    // _eval_layer returns early for an idle layer without touching these flags, so old ones would
    // write stale weights below.
    _morph_b_on.assign(_morph_slots.size(), 0);

    bool base_on = _eval_layer(_layers[BASE], _input, _base_out, true);
    if (!base_on) _base_out = _input;
    bool upper_on = false;
    Layer& U = _layers[UPPER];
    if (U.weight > 0.0f) {
        // Takes the base result as its input, so it fades in from the base and back to it. Morphs
        // are off because they would overwrite the base layer's weights in _morph_b.
        upper_on = _eval_layer(U, _base_out, _upper_out, false);
        if (upper_on)
            for (size_t i = 0; i < _slots.size(); ++i)
                if (U.slot_in_mask[i])
                    _base_out[i] = blend_pose(_base_out[i], _upper_out[i], U.weight);
    }

    // With both layers idle nothing is written, which leaves the targets free for other code to
    // move.
    if (base_on || upper_on) {
        for (size_t i = 0; i < _slots.size(); ++i) {
            const Slot& s = _slots[i];
            if (Skeleton* sk = s.skeleton.get()) {
                sk->set_base_pose(s.bone, _base_out[i]);
            } else if (Node3D* n = s.node.get()) {
                n->set_position(_base_out[i].position);
                n->set_rotation(_base_out[i].rotation);
                n->set_scale(_base_out[i].scale);
            }
        }
    }
    for (size_t s = 0; s < _morph_slots.size(); ++s) {
        // The node check must come before target is used, since that raw pointer does not show
        // whether the mesh still exists.
        if (!_morph_b_on[s] || !_morph_slots[s].node.get()) continue;
        BlendShapeTarget* t = _morph_slots[s].target;
        // The clip and the mesh may differ in the number of shapes; the surplus on either side is
        // left alone.
        size_t n = std::min(t->blend_shape_count(), _morph_b[s].size());
        for (size_t j = 0; j < n; ++j) t->set_blend_shape_weight(j, _morph_b[s][j]);
    }
    for (const std::string& name : _finished_now) animation_finished.emit(name);
}

}  // namespace engine::anim
