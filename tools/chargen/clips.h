#pragma once
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "motion.h"
#include "rig.h"

namespace chargen {

struct ClipSet {
    Gait walk, run, crouch_walk;  // a run of speed 0: none
    bool crouch = false;
    std::string act;  // what "walkAct" shows: "sweep", "rock" or the phone
};

// "idle" first (every bone keyed), then "walk", "run", "crouch" and "crouchWalk".
void standing_clips(const Rig& rig, const Style& st, std::vector<engine::anim::AnimationClip>& out,
                    const ClipSet& set);
// The mover's one-shots: jump, pickup, hit, die, getup, burp, throw, drink, charge, sitDrive.
void mover_clips(const Rig& rig, const Style& st, std::vector<engine::anim::AnimationClip>& out);
// What the residents' animation names play, and the get-ups and dodges of their views.
void resident_clips(const Rig& rig, const Style& st, const ClipSet& set,
                    std::vector<engine::anim::AnimationClip>& out);
// The client's: inspect, talk, angry, flinch, reactMedium, reactLight, get-ups, dustOff.
void client_clips(const Rig& rig, const Style& st, std::vector<engine::anim::AnimationClip>& out);

}  // namespace chargen
