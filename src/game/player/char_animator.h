#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/scene/object.h"

namespace engine {
class Node3D;
namespace anim {
class AnimationPlayer;
}
}  // namespace engine

namespace game {

// Plays a humanoid's clips in two layers: the lower layer (hips and legs) and the upper layer
// (the rest of the body, the bones the first clip keys beyond `LOWER_BONES`). Each layer shows
// the locomotion clip or a one-shot that keeps the layer until shortly before its end, or,
// when held, until it is released. One-shot times are read from `clock` (the game's time,
// which stands still while the game is paused).
//
// A model without an animation player or without clips gets no tree: `has` is false,
// `clip_len` 0 and every other call does nothing. The animator holds the model's player by a
// weak reference and never owns it.
class CharAnimator {
public:
    using Clock = std::function<double()>;
    static constexpr float BLEND = 0.25f;  // cross-fade, and how early a one-shot gives way
    static constexpr int LOWER = 0;
    static constexpr int UPPER = 1;
    static const std::array<const char*, 11> LOWER_BONES;
    static const std::vector<std::string>& default_loops();

    struct OneShot {
        std::string name;
        double until = 0.0;  // game time the layer is kept until
        bool hold = false;   // kept until released
    };

    // Finds the first animation player under `model` (depth first), sets every clip's loop mode
    // (the clip loops when its name, or the part after a first "/", is in `loops`, by default
    // the default list), masks the upper layer and starts "idle" on both layers.
    CharAnimator(engine::Node3D* model, Clock clock, std::vector<std::string> loops = {});

    bool has(const std::string& clip) const;
    float clip_len(const std::string& clip) const;  // seconds; 0 when absent

    // Switches a layer (LOWER or UPPER) to a clip; the clip it shows already is not restarted.
    void play(int layer, const std::string& clip);
    // A one-shot on both layers (full) or on the upper one. A clip the model lacks: nothing.
    void trigger(const std::string& clip, bool full = true, float speed = 1.0f, bool hold = false);
    void release(const std::string& clip);  // ends its one-shot on either layer
    void reset_all();
    // The locomotion clip (a clip the model lacks plays "idle") and its speed, applied to each
    // layer that no one-shot keeps.
    void set_loco(const std::string& clip, float scale = 1.0f);

    // The blend tree: the model's animation player, or null.
    engine::anim::AnimationPlayer* tree() const { return _ap.get(); }
    const std::vector<std::string>& clips() const { return _clips; }
    const std::string& cur(int layer) const { return _cur[size_t(layer & 1)]; }
    const std::optional<OneShot>& one_shot(int layer) const { return _one[size_t(layer & 1)]; }
    const std::string& loco() const { return _loco; }
    float rate(int layer) const;
    // {"loco", "lower": {"clip", "one_shot"}, "upper": ...} for the state dump.
    engine::json dump() const;

private:
    bool _keeps(int layer) const;

    engine::WeakRef<engine::anim::AnimationPlayer> _ap;
    Clock _clock;
    std::vector<std::string> _clips;
    std::vector<std::string> _loops;
    std::array<std::string, 2> _cur;
    std::array<std::optional<OneShot>, 2> _one;
    std::string _loco = "idle";
};

}  // namespace game
