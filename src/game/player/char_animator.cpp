/*
 * Drives the AnimationPlayer found under a model as two layers, with the last locomotion clip of
 * each layer in _cur and its one-shot in _one. The constructor picks the player, sets loop modes
 * and masks the upper layer; if it finds no player or no clips, _ap stays empty and the other
 * calls have nothing to act on. trigger stamps a one-shot with an end time on the injected clock.
 * Expiry is checked in set_loco, so it has to be called regularly: it drops finished one-shots and
 * brings locomotion back.
 */
#include "game/player/char_animator.h"

#include <algorithm>

#include "engine/anim/animation_player.h"
#include "engine/scene/node3d.h"

namespace game {

namespace {

using engine::anim::AnimationPlayer;

AnimationPlayer* find_player(engine::Node& n) {
    if (auto* p = dynamic_cast<AnimationPlayer*>(&n)) return p;
    for (const auto& c : n.children())
        if (AnimationPlayer* p = find_player(*c)) return p;
    return nullptr;
}

// A track's bone without the rig's prefix: "mixamorigLeftLeg" and "mixamorig:LeftLeg" both
// give "LeftLeg".
std::string plain_bone(std::string name) {
    const std::string prefix = "mixamorig";
    // rfind from position 0 tests only the start of the name, so the text is left alone when it
    // occurs further in.
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
    return name;
}

// The animator and the engine number their layers separately; whatever is not UPPER goes to BASE.
int engine_layer(int layer) {
    return layer == CharAnimator::UPPER ? AnimationPlayer::UPPER : AnimationPlayer::BASE;
}

}  // namespace

const std::array<const char*, 11> CharAnimator::LOWER_BONES = {
    "Hips",      "LeftUpLeg",   "RightUpLeg",   "LeftLeg",     "RightLeg",    "LeftFoot",
    "RightFoot", "LeftToeBase", "RightToeBase", "LeftToe_End", "RightToe_End"};

const std::vector<std::string>& CharAnimator::default_loops() {
    static const std::vector<std::string> list = {
        "idle",    "walk",    "run",    "crouch",  "crouchWalk", "sitDrive", "sitRide", "look",
        "walkAct", "sit",     "sitAct", "sitTalk", "talk",       "work",     "scared",  "angry",
        "phone",   "carried", "flying", "down",    "inspect",    "charge"};
    return list;
}

CharAnimator::CharAnimator(engine::Node3D* model, Clock clock, std::vector<std::string> loops)
    : _clock(std::move(clock)), _loops(loops.empty() ? default_loops() : std::move(loops)) {
    AnimationPlayer* ap = model ? find_player(*model) : nullptr;
    if (!ap || ap->clip_names().empty()) return;
    _ap = engine::WeakRef<AnimationPlayer>(ap);
    _clips = ap->clip_names();
    for (const std::string& c : _clips) {
        // A clip "body/walk" is looked up in the loop list as "walk"; only the first slash cuts,
        // so "a/b/walk" is looked up as "b/walk".
        std::string base = c.find('/') == std::string::npos ? c : c.substr(c.find('/') + 1);
        bool loop = std::find(_loops.begin(), _loops.end(), base) != _loops.end();
        ap->set_loop_mode(c, loop ? engine::anim::LoopMode::loop : engine::anim::LoopMode::none);
    }
    // The upper layer takes every bone the first clip keys but the hips and legs.
    std::vector<std::string> mask;
    if (auto first = ap->clip(_clips.front()))
        for (const auto& tr : first->tracks) {
            // The comparison uses the plain name, but the mask stores the raw track target, so it
            // names bones exactly as the clips do.
            std::string b = plain_bone(tr.target);
            if (std::find_if(LOWER_BONES.begin(), LOWER_BONES.end(),
                             [&](const char* l) { return b == l; }) == LOWER_BONES.end())
                mask.push_back(tr.target);
        }
    ap->set_layer_mask(AnimationPlayer::UPPER, std::move(mask));
    ap->set_active(true);
    // Needs _ap set above, since play returns at once without it. A model without "idle" starts
    // with both layers empty.
    play(LOWER, "idle");
    play(UPPER, "idle");
}

bool CharAnimator::has(const std::string& clip) const {
    AnimationPlayer* ap = _ap.get();
    return ap && ap->has_clip(clip);
}

float CharAnimator::clip_len(const std::string& clip) const {
    AnimationPlayer* ap = _ap.get();
    return ap ? ap->clip_length(clip) : 0.0f;
}

float CharAnimator::rate(int layer) const {
    AnimationPlayer* ap = _ap.get();
    return ap ? ap->speed_scale(engine_layer(layer)) : 0.0f;
}

void CharAnimator::play(int layer, const std::string& clip) {
    AnimationPlayer* ap = _ap.get();
    if (!ap || !ap->has_clip(clip)) return;
    // The & 1 keeps the index inside the two slots whatever number is passed.
    std::string& cur = _cur[size_t(layer & 1)];
    if (cur == clip) return;
    cur = clip;
    ap->play(clip, BLEND, 1.0f, engine_layer(layer));
}

void CharAnimator::trigger(const std::string& clip, bool full, float speed, bool hold) {
    AnimationPlayer* ap = _ap.get();
    if (!ap || !ap->has_clip(clip)) return;
    // A 2 s clip at speed 2 triggered at clock 10 gets 10 + 1 - 0.25 = 10.75, so the cross-fade
    // back starts before the clip runs out. The 0.1 floor guards the division only. A clip shorter
    // than the blend is over at the next set_loco unless held.
    double until =
        _clock() + double(ap->clip_length(clip)) / double(std::max(0.1f, speed)) - double(BLEND);
    for (int layer : {LOWER, UPPER}) {
        if (layer == LOWER && !full) continue;
        _one[size_t(layer)] = OneShot{clip, until, hold};
        // Emptied so that play, when the one-shot ends, sees a different clip and really switches
        // back, even to the same locomotion clip as before.
        _cur[size_t(layer)].clear();
        // The switch itself: a clip the layer already shows goes on where it is.
        ap->play(clip, BLEND, 1.0f, engine_layer(layer));
        ap->set_speed_scale(speed, engine_layer(layer));
    }
}

// Only the record goes; the layer keeps showing the clip until the next set_loco replaces it.
void CharAnimator::release(const std::string& clip) {
    for (auto& o : _one)
        if (o && o->name == clip) o.reset();
}

void CharAnimator::reset_all() {
    for (auto& o : _one) o.reset();
}

// Hold wins over the time. The comparison is strict, so a one-shot whose end equals the clock
// already gives way.
bool CharAnimator::_keeps(int layer) const {
    const auto& o = _one[size_t(layer)];
    return o && (o->hold || o->until > _clock());
}

void CharAnimator::set_loco(const std::string& clip, float scale) {
    AnimationPlayer* ap = _ap.get();
    if (!ap) return;
    _loco = ap->has_clip(clip) ? clip : "idle";
    for (int layer : {LOWER, UPPER}) {
        if (_keeps(layer)) continue;
        _one[size_t(layer)].reset();
        play(layer, _loco);
        // Written on each call, even when play kept the running clip, so the speed can follow the
        // walking pace without a restart. It also replaces the speed a one-shot left on the layer.
        ap->set_speed_scale(scale, engine_layer(layer));
    }
}

engine::json CharAnimator::dump() const {
    engine::json out = {{"loco", _loco}};
    // Indexed by layer, so the order relies on LOWER being 0 and UPPER 1.
    const char* names[2] = {"lower", "upper"};
    for (int layer : {LOWER, UPPER}) {
        AnimationPlayer* ap = _ap.get();
        const auto& o = _one[size_t(layer)];
        engine::json one = nullptr;
        if (o) one = {{"name", o->name}, {"until", o->until}, {"hold", o->hold}};
        out[names[layer]] = {{"clip", ap ? ap->current_clip(engine_layer(layer)) : ""},
                             {"cur", _cur[size_t(layer)]},
                             {"rate", rate(layer)},
                             {"one_shot", one}};
    }
    return out;
}

}  // namespace game
