#pragma once
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/scene/node3d.h"
#include "engine/scene/signal.h"

namespace engine::anim {

class Skeleton;

// A node whose blend-shape weights clips can drive (mesh instances implement it).
class BlendShapeTarget {
public:
    virtual ~BlendShapeTarget() = default;
    virtual size_t blend_shape_count() const = 0;
    virtual void set_blend_shape_weight(size_t index, float weight) = 0;
};

// Plays named clips on the bones of the skeletons and on the nodes below its root (by
// default its parent), in two layers: the base layer drives the whole body, the upper
// layer (when it plays something) replaces the bones of its mask with its own weight.
// Each layer cross-fades between clips, has a speed scale, and can play a one-shot that
// gives the layer back to the clip it interrupted.
//
// A clip name that the player lacks plays nothing and logs once. Targets are found by
// name when first needed; call rebind() after changing the tree below the root.
class AnimationPlayer : public Node {
public:
    static constexpr int PROCESS_PRIORITY = -20;  // before skeletons, which finish the pose
    static constexpr int BASE = 0;
    static constexpr int UPPER = 1;
    static constexpr int LAYER_COUNT = 2;
    static constexpr float DEFAULT_BLEND = 0.25f;  // seconds

    explicit AnimationPlayer(std::string name = "AnimationPlayer");
    ~AnimationPlayer() override;

    void frame_update(double dt) override;

    // Clips. A clip of an existing name replaces it; null is ignored.
    void add_clip(ClipRef clip);
    bool has_clip(const std::string& name) const;
    ClipRef clip(const std::string& name) const;       // null when absent
    std::vector<std::string> clip_names() const;       // in the order added
    float clip_length(const std::string& name) const;  // 0 when absent
    // Per-player loop mode (clips are shared); starts as the clip's own.
    void set_loop_mode(const std::string& name, LoopMode mode);
    LoopMode loop_mode(const std::string& name) const;

    // Where tracks look for their targets; null: the parent. Takes effect at the next use.
    void set_root(Node3D* root);
    void rebind() { _bound = false; }

    // Switches a layer to a clip with a cross-fade of `blend` seconds. The clip already
    // playing only takes the new speed. False (and nothing changes) for an unknown name or
    // layer.
    bool play(const std::string& name, float blend = DEFAULT_BLEND, float speed = 1.0f,
              int layer = BASE);
    // As play, but always from the clip's start, even when it is the current one.
    bool play_from_start(const std::string& name, float blend = DEFAULT_BLEND, float speed = 1.0f,
                         int layer = BASE);
    // Plays the clip once from its start, then cross-fades back to the clip it interrupted
    // `blend` seconds before its end (from where that clip was). With nothing to return to
    // it holds its last pose.
    bool play_one_shot(const std::string& name, float blend = DEFAULT_BLEND, float speed = 1.0f,
                       int layer = BASE);
    // Fades the layer out: the base layer holds the current pose, the upper layer gives its
    // bones back to the base.
    void stop(int layer = BASE, float blend = 0.0f);
    void seek(float seconds, int layer = BASE);

    void set_speed_scale(float scale, int layer = BASE);
    float speed_scale(int layer = BASE) const;
    const std::string& current_clip(int layer = BASE) const;  // "" when none
    float current_position(int layer = BASE) const;           // seconds into the clip
    bool is_playing(int layer = BASE) const;                  // false once a clip ends
    bool is_one_shot_active(int layer = BASE) const;

    // The upper layer's bones: the bone and everything below it (for example the spine
    // above the hips), or an explicit list of bone names.
    void set_layer_mask_root(int layer, const std::string& bone_name);
    void set_layer_mask(int layer, std::vector<std::string> bone_names);
    void set_layer_weight(int layer, float weight);
    float layer_weight(int layer) const;

    // Inactive: no time passes and no pose is written (a ragdoll drives the bones).
    void set_active(bool on) { _active = on; }
    bool is_active() const { return _active; }
    // Manual: frame_update does nothing; the owner calls advance (distant characters).
    void set_manual_advance(bool on) { _manual = on; }
    bool is_manual_advance() const { return _manual; }
    // Moves time on by dt seconds and writes the pose of every target.
    void advance(double dt);

    // A clip that reached its end without looping (one-shots included).
    Signal<const std::string&> animation_finished;

private:
    struct Entry {
        ClipRef clip;
        LoopMode loop = LoopMode::none;
        std::vector<int> track_slots;  // per transform track, -1 when unresolved
        std::vector<int> morph_slots;  // per morph track
    };
    struct Playback {
        int clip = -1;
        float time = 0.0f;
        float speed = 1.0f;
        bool once = false;  // plays without looping whatever the clip's mode
        bool finished = false;
    };
    struct Layer {
        Playback cur;
        Playback prev;  // fading out
        float fade_total = 0.0f;
        float fade_left = 0.0f;
        bool one_shot = false;
        float one_shot_blend = DEFAULT_BLEND;
        Playback resume;  // what a one-shot returns to
        float speed_scale = 1.0f;
        float weight = 1.0f;
        std::string mask_root;
        std::vector<std::string> mask_names;
        std::vector<uint8_t> slot_in_mask;
    };
    struct Slot;
    struct MorphSlot;

    int _find(const std::string& name) const;
    int _find_or_warn(const std::string& name, int layer);
    void _start(Layer& L, int clip, float blend, float speed, bool once);
    void _bind();
    void _bind_masks();
    void _step(Layer& L, Playback& p, float dt);
    float _length(const Playback& p) const;
    void _eval(const Playback& p, std::vector<BonePose>& out,
               std::vector<std::vector<float>>* morphs, std::vector<uint8_t>* touched);
    bool _eval_layer(const Layer& L, const std::vector<BonePose>& input, std::vector<BonePose>& out,
                     bool with_morphs);

    std::vector<Entry> _clips;
    std::unordered_map<std::string, int> _by_name;
    Layer _layers[LAYER_COUNT];
    WeakRef<Node3D> _root;
    bool _root_set = false;
    bool _bound = false;
    bool _active = true;
    bool _manual = false;
    std::vector<Slot> _slots;
    std::vector<MorphSlot> _morph_slots;
    std::set<std::string> _warned;
    std::vector<std::string> _finished_now;
    // Scratch buffers, kept to avoid allocating every frame.
    std::vector<BonePose> _rest, _input, _base_out, _upper_out, _tmp_a, _tmp_b;
    std::vector<std::vector<float>> _morph_a, _morph_b;
    std::vector<uint8_t> _morph_a_on, _morph_b_on;
};

}  // namespace engine::anim
