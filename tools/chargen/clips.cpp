// The clips every kind of person plays, from key poses and the gait.
#include <cmath>

#include "clips.h"

namespace chargen {

namespace {

// Fills a caller's list with animation clips sampled from functions that give a pose for a time.
// Most clips are a few keys, each a set of bone angles in radians with hip and foot offsets, which
// Ctx::keys samples at 30 frames a second; the walking ones come from gait at 60. Shared helpers
// make the falls, get-ups, recoils and seated poses, stretched to the length asked for.
// standing_clips has to run first on a list for idle to be its first clip; the other public
// functions then add further moves.
constexpr float HALF_PI = 1.5707963f;

// Runs extra after base on the same pose, so extra can add to what base set, through turn, or
// replace it by assigning to p.rot. Swapped, extra would have nothing to build on.
PoseFn with(PoseFn base, PoseFn extra) {
    return [base = std::move(base), extra = std::move(extra)](float t, Pose& p) {
        base(t, p);
        extra(t, p);
    };
}

// Multiplies on the right, so the new rotation acts in the bone's already posed frame and adds to
// the angle there, where an assignment would discard it.
void turn(Pose& p, int bone, float x, float y = 0, float z = 0) {
    p.rot[bone] = p.rot[bone] * euler(x, y, z);
}

// Holds references to the rig, the style and the list, so it must not outlive the function that
// makes it. Clips land in out in the order of the calls.
struct Ctx {
    const Rig& rig;
    const Style& st;
    std::vector<engine::anim::AnimationClip>& out;
    // Key::h takes an offset from the rest height, so poses near the ground subtract this: with
    // the hips at 0.95, lying at 0.12 becomes 0.12 - 0.95 = -0.83.
    float hy() const { return rig.rest_global[HIPS].y; }
    void add(const std::string& name, float len, bool loop, float fps, const PoseFn& fn) {
        out.push_back(sample_clip(name, len, loop, fps, fn));
    }
    // The keys of every loop made here begin and end on the same pose; without that the wrap would
    // jump.
    void keys(const std::string& name, float len, bool loop, std::vector<Key> k,
              PoseFn extra = {}) {
        add(name, len, loop, 30.0f, keyed(rig, st, std::move(k), std::move(extra)));
    }
};

// Lying on the back, the body along -z from the hips.
Key lying_back(float t, const Ctx& c) {
    // Every key in these clips that sets thigh or shin angles calls free(). Keys without it give
    // the legs no angles and at most place the feet.
    return K(t)
        .free()
        .hr(-HALF_PI, 0, 0)
        .h(0, 0.12f - c.hy(), -0.45f)
        .r(L_UPLEG, -0.12f, 0, 0.08f)
        .r(R_UPLEG, -0.12f, 0, -0.08f)
        .r(L_LEG, 0.1f)
        .r(R_LEG, 0.1f)
        .r(L_ARM, 0.1f, 0, 1.0f)
        .r(R_ARM, 0.1f, 0, -1.0f)
        .r(HEAD, 0, 0.35f)
        .r(L_FOOT, -0.4f)
        .r(R_FOOT, -0.4f);
}
// Lying face down, the body along +z from the hips.
Key lying_front(float t, const Ctx& c) {
    return K(t)
        .free()
        .hr(HALF_PI, 0, 0)
        .h(0, 0.13f - c.hy(), 0.45f)
        .r(L_ARM, -2.4f, 0, 0.4f)
        .r(R_ARM, -2.4f, 0, -0.4f)
        .r(L_FOREARM, -1.2f)
        .r(R_FOREARM, -1.2f)
        .r(HEAD, -0.5f, 0.3f)
        .r(L_FOOT, 0.6f)
        .r(R_FOOT, 0.6f);
}
Key rest(float t) {
    return K(t);
}

// Getting up from the back (sitting up, knees drawn in) or from the front (onto hands and
// knees), then through a crouch to standing.
void get_up(Ctx& c, const std::string& name, float len, bool front) {
    // Key times are written for 1.6 seconds and scaled by s. A length of 1.4 gives s = 0.875, so
    // from the back the sitting pose comes at 0.39 and the crouch at 0.83.
    const float s = len / 1.6f;
    Key lying = front ? lying_front(0, c) : lying_back(0, c);
    Key up = front ? K(0.5f * s)
                         .free()
                         .hr(0.9f, 0, 0)
                         .h(0, 0.42f - c.hy(), 0.22f)
                         .r(L_UPLEG, -0.5f)
                         .r(R_UPLEG, -0.5f)
                         .r(L_LEG, 2.0f)
                         .r(R_LEG, 2.0f)
                         .r(L_ARM, -1.3f, 0, 0.2f)
                         .r(R_ARM, -1.3f, 0, -0.2f)
                         .r(NECK, -0.5f)
                   : K(0.45f * s)
                         .free()
                         .hr(-0.35f, 0, 0)
                         .h(0, 0.2f - c.hy(), -0.25f)
                         .r(SPINE1, 0.5f)
                         .r(SPINE2, 0.3f)
                         .r(L_UPLEG, -1.5f)
                         .r(R_UPLEG, -1.5f)
                         .r(L_LEG, 2.0f)
                         .r(R_LEG, 2.0f)
                         .r(L_ARM, 0.4f, 0, 0.5f)
                         .r(R_ARM, 0.4f, 0, -0.5f);
    // From here on the legs have no angles of their own: the hips sit 0.42 below standing and rise
    // with the last key.
    Key crouch = K((front ? 1.0f : 0.95f) * s)
                     .h(0, -0.42f, 0.0f)
                     .r(SPINE, front ? 0.35f : 0.3f)
                     .r(SPINE1, 0.55f)
                     .r(NECK, -0.4f)
                     .r(L_ARM, -0.6f)
                     .r(R_ARM, -0.6f);
    c.keys(name, len, false, {lying, up, crouch, rest(len)});
}

// Both get-ups, as the residents and the client play them.
void get_ups(Ctx& c) {
    get_up(c, "getUpBack", 1.6f, false);
    get_up(c, "getUpFront", 1.6f, true);
}

// Times are written for 1.1 seconds, so at any length the body is down after 0.85 / 1.1, or 77% of
// the clip. Without limp it ends exactly in lying_back, the pose in which "down" and "getUpBack"
// begin, so those can follow without a jump.
void fall_back(Ctx& c, const std::string& name, float len, bool limp) {
    float s = len / 1.1f;
    Key end = lying_back(len, c);
    // Changes the last key only, so the head and forearm go on moving after the body has landed.
    if (limp) end.r(HEAD, 0, 0.3f).r(L_FOREARM, -0.3f);
    c.keys(name, len, false,
           {rest(0), K(0.2f * s).h(0, -0.22f, -0.02f).r(SPINE1, 0.25f).r(HEAD, 0.25f),
            K(0.55f * s)
                .free()
                .hr(-0.8f, 0, 0)
                .h(0, -0.5f, -0.2f)
                .r(L_UPLEG, -0.7f)
                .r(R_UPLEG, -0.5f)
                .r(L_LEG, 1.0f)
                .r(R_LEG, 0.8f)
                .r(L_ARM, -0.8f, 0, 0.9f)
                .r(R_ARM, -0.8f, 0, -0.9f)
                .r(HEAD, 0.4f),
            lying_back(0.85f * s, c), end});
}

// One recoil for blows of any strength: amount scales each angle and offset. The peak comes at a
// fifth of the clip, 0.1 seconds for a length of 0.5, and the rest is the slower return to
// standing.
void hit_recoil(Ctx& c, const std::string& name, float len, float amount) {
    c.keys(name, len, false,
           {rest(0),
            K(0.12f * len / 0.6f)
                .h(0, -0.03f * amount, -0.05f * amount)
                .r(SPINE1, -0.25f * amount)
                .r(SPINE2, -0.15f * amount)
                .r(HEAD, -0.3f * amount, 0, 0.2f * amount)
                .r(L_ARM, -0.5f * amount, 0, 0.4f * amount)
                .r(R_ARM, -0.5f * amount, 0, -0.4f * amount)
                .r(L_FOREARM, -1.0f * amount)
                .r(R_FOREARM, -1.0f * amount),
            rest(len)});
}

// Each sine runs at its own multiple of rate, so the shake does not read as a plain swing. The
// fastest is 1.3 * rate: at 45 that makes 58.5 radians, or about 9.3 cycles, a second. Sampling at
// 30 frames a second can show up to 15, which limits how far rate can be raised.
PoseFn tremble(float amp, float rate) {
    return [amp, rate](float t, Pose& p) {
        turn(p, SPINE2, amp * std::sin(rate * t), 0, amp * std::sin(rate * 1.3f * t + 1.0f));
        turn(p, HEAD, amp * std::sin(rate * 0.9f * t + 2.0f), amp * std::sin(rate * 0.7f * t));
    };
}

// Key times are fractions of len, so the gestures stretch with it. The arms take turns: the right
// leads at a quarter and three quarters, the left at the half.
void talk(Ctx& c, const std::string& name, float len) {
    c.keys(
        name, len, true,
        {rest(0).r(R_ARM, -0.3f, 0, -0.2f).r(R_FOREARM, -1.2f, 0.4f),
         K(0.25f * len)
             .r(R_ARM, -0.5f, 0, -0.35f)
             .r(R_FOREARM, -1.5f, 0.8f)
             .r(HEAD, 0.08f, 0.15f)
             .r(L_ARM, -0.2f, 0, 0.15f)
             .r(L_FOREARM, -0.9f),
         K(0.5f * len)
             .r(R_ARM, -0.2f, 0, -0.2f)
             .r(R_FOREARM, -1.0f)
             .r(L_ARM, -0.45f, 0, 0.4f)
             .r(L_FOREARM, -1.5f, -0.6f)
             .r(HEAD, -0.05f, -0.12f),
         K(0.75f * len).r(R_ARM, -0.55f, 0, -0.3f).r(R_FOREARM, -1.6f, 0.5f).r(HEAD, 0.1f, 0.05f),
         rest(len).r(R_ARM, -0.3f, 0, -0.2f).r(R_FOREARM, -1.2f, 0.4f)});
}

// act picks the motion laid over one seated pose: 1 for busy hands, 2 for a talk with the head
// turned aside, any other value for a slight sway of the chest.
void sitting(Ctx& c, const std::string& name, float len, int act) {
    // The seat follows the person's size: 0.5 for a head top at 1.78, about 0.45 for one at 1.6.
    const float seat = 0.5f * c.rig.rest_global[HEAD_TOP].y / 1.78f;
    auto sit = [&](float t) {
        return K(t)
            .free()
            .h(0, seat - c.hy(), -0.05f)
            .r(L_UPLEG, -1.5f, 0, 0.06f)
            .r(R_UPLEG, -1.5f, 0, -0.06f)
            .r(L_LEG, 1.5f)
            .r(R_LEG, 1.5f)
            .r(SPINE1, 0.1f)
            .r(L_ARM, -0.55f, 0, 0.05f)
            .r(R_ARM, -0.55f, 0, -0.05f)
            .r(L_FOREARM, -0.7f)
            .r(R_FOREARM, -0.7f);
    };
    PoseFn extra;
    if (act == 1)  // hands busy in the lap
        extra = [](float t, Pose& p) {
            turn(p, L_FOREARM, -0.5f + 0.15f * std::sin(6 * t), 0.3f);
            turn(p, R_FOREARM, -0.5f + 0.15f * std::sin(6 * t + 2), -0.3f);
            turn(p, HEAD, 0.25f);
        };
    else if (act == 2)  // talking to the neighbour
        extra = [](float t, Pose& p) {
            turn(p, HEAD, 0.05f * std::sin(2 * t), 0.5f + 0.1f * std::sin(0.7f * t));
            turn(p, R_ARM, -0.3f - 0.2f * std::sin(3 * t));
            turn(p, R_FOREARM, -0.6f - 0.3f * std::sin(3 * t + 1));
        };
    else
        extra = [](float t, Pose& p) { turn(p, SPINE2, 0.02f * std::sin(2.1f * t)); };
    // Both keys hold the same pose, so all movement comes from extra.
    c.keys(name, len, true, {sit(0), sit(len)}, extra);
}

}  // namespace

void standing_clips(const Rig& rig, const Style& st, std::vector<engine::anim::AnimationClip>& out,
                    const ClipSet& set) {
    Ctx c{rig, st, out};
    // The first clip's tracks set which bones the upper layer takes: every bone is keyed.
    c.keys("idle", 3.0f, true,
           {rest(0),
            K(1.5f)
                .h(0.012f, -0.006f, 0)
                .r(SPINE1, 0.03f)
                .r(SPINE2, -0.02f)
                .r(HEAD, 0.03f, 0.08f)
                .r(L_ARM, 0.02f)
                .r(R_ARM, -0.03f),
            rest(3.0f)});
    c.add("walk", set.walk.period, true, 60.0f, gait(rig, st, set.walk));
    // A run speed of zero or less leaves the clip out, so a list is sure to hold "idle" and "walk"
    // but not "run".
    if (set.run.speed > 0.0f) c.add("run", set.run.period, true, 60.0f, gait(rig, st, set.run));
    if (set.crouch) {
        // The neck takes back most of the lean: 0.25 + 0.2 - 0.4 leaves 0.05, and the middle key's
        // 0.27 + 0.2 - 0.42 leaves the same, so the gaze holds steady while the hips bob by 0.01.
        auto crouched = [](float t, float drop, float spine, float neck) {
            return K(t)
                .h(0, drop, 0)
                .r(SPINE, spine)
                .r(SPINE1, 0.2f)
                .r(NECK, neck)
                .r(L_ARM, -0.5f, 0, 0.15f)
                .r(R_ARM, -0.5f, 0, -0.15f)
                .r(L_FOREARM, -0.6f)
                .r(R_FOREARM, -0.6f)
                .foot(0, 0.03f, 0, 0.08f)
                .foot(1, -0.03f, 0, -0.08f);
        };
        c.keys("crouch", 2.0f, true,
               {crouched(0, -0.38f, 0.25f, -0.4f), crouched(1.0f, -0.39f, 0.27f, -0.42f),
                crouched(2.0f, -0.38f, 0.25f, -0.4f)});
        // The lean goes on after gait, since turn adds to the spine and neck as the gait left
        // them.
        c.add("crouchWalk", set.crouch_walk.period, true, 60.0f,
              with(gait(rig, st, set.crouch_walk), [](float, Pose& p) {
                  turn(p, SPINE, 0.25f);
                  turn(p, NECK, -0.35f);
              }));
    }
}

void mover_clips(const Rig& rig, const Style& st, std::vector<engine::anim::AnimationClip>& out) {
    Ctx c{rig, st, out};
    // Only the push-off key leaves out free(); from 0.12 on the body is in the air. The clip ends
    // with the legs still bent and not at rest, so the landing is no part of it.
    c.keys("jump", 0.9f, false,
           {K(0).h(0, -0.06f, 0).r(SPINE1, 0.1f).r(L_ARM, 0.4f).r(R_ARM, 0.4f),
            K(0.12f)
                .free()
                .h(0, 0.02f, 0)
                .r(L_ARM, -2.2f, 0, 0.3f)
                .r(R_ARM, -2.2f, 0, -0.3f)
                .r(L_FOOT, 0.5f)
                .r(R_FOOT, 0.5f),
            K(0.45f)
                .free()
                .r(L_UPLEG, -1.0f)
                .r(R_UPLEG, -0.6f)
                .r(L_LEG, 1.3f)
                .r(R_LEG, 1.1f)
                .r(L_ARM, -1.1f, 0, 0.6f)
                .r(R_ARM, -1.1f, 0, -0.6f)
                .r(L_FOREARM, -0.6f)
                .r(R_FOREARM, -0.6f)
                .r(SPINE1, 0.15f),
            K(0.9f)
                .free()
                .r(L_UPLEG, -0.5f)
                .r(R_UPLEG, -0.3f)
                .r(L_LEG, 0.7f)
                .r(R_LEG, 0.5f)
                .r(L_ARM, -0.7f, 0, 0.8f)
                .r(R_ARM, -0.7f, 0, -0.8f)
                .r(L_FOOT, -0.2f)
                .r(R_FOOT, -0.2f)});
    // The lean adds up along the chain: 0.3 + 0.45 + 0.3 forward, less 0.45 + 0.2 at the neck and
    // head, leaves the face tipped 0.4 down.
    auto stooped = [](float t, float arm, float forearm) {
        return K(t)
            .h(0, -0.3f, -0.02f)
            .r(SPINE, 0.3f)
            .r(SPINE1, 0.45f)
            .r(SPINE2, 0.3f)
            .r(NECK, -0.45f)
            .r(HEAD, -0.2f)
            .r(L_ARM, arm, 0, 0.1f)
            .r(R_ARM, arm, 0, -0.1f)
            .r(L_FOREARM, forearm)
            .r(R_FOREARM, forearm);
    };
    // Between the two stooped keys only the arms change: the elbows fold from -0.3 to -0.9, which
    // draws the hands up before the body rises.
    c.keys("pickup", 1.0f, false,
           {rest(0), stooped(0.35f, -0.9f, -0.3f), stooped(0.55f, -0.7f, -0.9f), rest(1.0f)});
    hit_recoil(c, "hit", 0.6f, 1.0f);
    fall_back(c, "die", 1.6f, true);
    get_up(c, "getup", 1.4f, false);
    c.keys("burp", 1.0f, false,
           {rest(0),
            K(0.3f).r(SPINE2, -0.2f).r(HEAD, -0.35f).r(R_ARM, -0.4f, 0, 0.25f).r(R_FOREARM, -1.6f),
            K(0.55f).r(SPINE1, 0.25f).r(HEAD, 0.3f).r(R_ARM, -0.4f, 0, 0.25f).r(R_FOREARM, -1.6f),
            rest(1.0f)});
    // The throw itself lies between 0.25 and 0.42: in 0.17 seconds the arm swings from -3.3 to
    // -1.45 and the chest twists from -0.35 to 0.35. Moving either key changes how hard it looks.
    c.keys("throw", 0.8f, false,
           {rest(0),
            K(0.25f)
                .r(R_ARM, -3.3f, 0, -0.3f)
                .r(R_FOREARM, -1.5f)
                .r(SPINE2, -0.1f, -0.35f)
                .r(SPINE1, -0.05f)
                .r(L_ARM, -1.0f, 0, 0.3f)
                .r(L_FOREARM, -0.5f),
            K(0.42f)
                .r(R_ARM, -1.45f, 0, 0.05f)
                .r(R_FOREARM, -0.1f)
                .r(SPINE2, 0.1f, 0.35f)
                .r(SPINE1, 0.2f)
                .r(L_ARM, 0.3f, 0, 0.2f)
                .r(L_FOREARM, -1.0f),
            rest(0.8f)});
    // The forearm keeps its bend of -2.3 from 0.35 to 0.9; the upper arm and the head do the
    // tipping.
    c.keys(
        "drink", 1.25f, false,
        {rest(0), K(0.35f).r(R_ARM, -0.55f, 0, 0.25f).r(R_FOREARM, -2.3f, 0.3f),
         K(0.6f).r(R_ARM, -0.9f, 0, 0.25f).r(R_FOREARM, -2.3f, 0.3f).r(HEAD, -0.35f),
         K(0.9f).r(R_ARM, -0.85f, 0, 0.25f).r(R_FOREARM, -2.3f, 0.3f).r(HEAD, -0.3f), rest(1.25f)});
    Key windup = K(0).r(R_ARM, -2.9f, 0, -0.3f)
                     .r(R_FOREARM, -1.6f)
                     .r(SPINE2, -0.05f, -0.3f)
                     .r(L_ARM, -0.8f, 0, 0.3f)
                     .r(L_FOREARM, -0.5f);
    Key windup2 = windup;
    // The copy differs only in its time, which has to equal the clip's length. The raised arm thus
    // holds its place and tremble gives the only motion.
    windup2.t = 1.0f;
    c.keys("charge", 1.0f, true, {windup, windup2}, tremble(0.01f, 30.0f));
    // Unlike in sitting, the hips are at 0.5 whatever the person's height. Both keys of "sitDrive"
    // use this pose, so the driver does not move.
    auto at_wheel = [&](float t) {
        return K(t)
            .free()
            .h(0, 0.5f - c.hy(), -0.05f)
            .r(L_UPLEG, -1.4f)
            .r(R_UPLEG, -1.4f)
            .r(L_LEG, 1.2f)
            .r(R_LEG, 1.2f)
            .r(L_ARM, -1.1f, 0, -0.15f)
            .r(R_ARM, -1.1f, 0, 0.15f)
            .r(L_FOREARM, -0.6f)
            .r(R_FOREARM, -0.6f);
    };
    c.keys("sitDrive", 2.0f, true, {at_wheel(0), at_wheel(2.0f)});
}

void resident_clips(const Rig& rig, const Style& st, const ClipSet& set,
                    std::vector<engine::anim::AnimationClip>& out) {
    Ctx c{rig, st, out};
    // Walking with the task's act: sweeping, rocking the pram, or on the phone.
    PoseFn act;
    // Any act other than the two names tested here, an empty one included, ends in the phone pose.
    if (set.act == "sweep")
        act = [](float t, Pose& p) {
            // Assigned, not turned, to replace the arm swing of the walk. Both arms use the same
            // sine, so the hands travel together as on one handle. The chest is turned instead,
            // which keeps what the gait does there.
            p.rot[L_ARM] = euler(-0.7f, 0.3f * std::sin(4 * t), 0.1f);
            p.rot[R_ARM] = euler(-0.4f, 0.3f * std::sin(4 * t), -0.1f);
            p.rot[L_FOREARM] = euler(-0.5f, 0, 0);
            p.rot[R_FOREARM] = euler(-0.6f, 0, 0);
            turn(p, SPINE1, 0.25f, 0.15f * std::sin(4 * t));
        };
    else if (set.act == "rock")
        act = [](float t, Pose& p) {
            p.rot[L_ARM] = euler(-0.8f + 0.1f * std::sin(5 * t), 0, 0.1f);
            p.rot[R_ARM] = euler(-0.8f + 0.1f * std::sin(5 * t), 0, -0.1f);
            p.rot[L_FOREARM] = euler(-0.7f, 0, 0);
            p.rot[R_FOREARM] = euler(-0.7f, 0, 0);
            turn(p, SPINE1, 0.12f);
        };
    else
        act = [](float t, Pose& p) {
            // Only the right arm is replaced, so the left keeps the motion the gait gives it.
            p.rot[R_ARM] = euler(-0.35f, 0, 0.55f);
            p.rot[R_FOREARM] = euler(-2.5f, 0.3f, 0);
            turn(p, HEAD, 0.05f * std::sin(2 * t), 0, -0.12f);
        };
    // Made from the same gait and period as "walk", so the steps of the two clips match.
    c.add("walkAct", set.walk.period, true, 60.0f, with(gait(rig, st, set.walk), act));
    sitting(c, "sit", 3.0f, 0);
    sitting(c, "sitAct", 3.0f, 1);
    sitting(c, "sitTalk", 3.0f, 2);
    talk(c, "talk", 3.0f);
    // The head swings from 0.6 to -0.6 and the neck adds -0.2 on the far side, while the raised
    // right arm keeps its pose in all three keys.
    c.keys("look", 4.0f, true,
           {rest(0).r(HEAD, 0, 0.6f).r(R_ARM, -1.2f, 0, 0.3f).r(R_FOREARM, -1.9f),
            K(2.0f)
                .r(HEAD, -0.05f, -0.6f)
                .r(NECK, 0, -0.2f)
                .r(R_ARM, -1.2f, 0, 0.3f)
                .r(R_FOREARM, -1.9f),
            rest(4.0f).r(HEAD, 0, 0.6f).r(R_ARM, -1.2f, 0, 0.3f).r(R_FOREARM, -1.9f)});
    // bob lowers the hips further: 0.03 in the middle key takes them from -0.05 to -0.08 and back,
    // over feet set apart with one ahead.
    auto fists = [&](float t, float bob) {
        return K(t)
            .h(0, -0.05f - bob, 0)
            .r(SPINE1, 0.15f)
            .r(L_ARM, -0.9f, 0, 0.35f)
            .r(L_FOREARM, -1.9f)
            .r(R_ARM, -0.7f, 0, -0.35f)
            .r(R_FOREARM, -2.0f)
            .r(HEAD, 0.1f)
            .foot(0, 0.05f, 0, 0.12f)
            .foot(1, -0.05f, 0, -0.1f);
    };
    c.keys("angry", 1.2f, true, {fists(0, 0), fists(0.6f, 0.03f), fists(1.2f, 0)});
    // The keys are the same pose twice; the shiver comes from tremble, three times as wide as in
    // "charge".
    auto cower = [&](float t) {
        return K(t)
            .h(0, -0.12f, -0.03f)
            .r(SPINE1, 0.35f)
            .r(SPINE2, 0.2f)
            .r(L_ARM, -1.9f, 0, 0.4f)
            .r(R_ARM, -1.9f, 0, -0.4f)
            .r(L_FOREARM, -2.2f)
            .r(R_FOREARM, -2.2f)
            .r(HEAD, 0.3f);
    };
    c.keys("scared", 1.0f, true, {cower(0), cower(1.0f)}, tremble(0.03f, 45.0f));
    // limp stays off because "down" starts from plain lying_back. At 0.9 seconds the body lands at
    // about 0.70.
    fall_back(c, "fall", 0.9f, false);
    Key down0 = lying_back(0, c), down1 = lying_back(1.5f, c), down2 = lying_back(3.0f, c);
    // Only the middle key moves the chest and head, which gives one slow breath in each loop.
    down1.r(SPINE2, -0.04f).r(HEAD, -0.1f);
    c.keys("down", 3.0f, true, {down0, down1, down2});
    fall_back(c, "dead", 1.2f, true);
    // No hip offset is set, so the body hangs at its rest height. The middle key of "carried"
    // shifts both arms a little to keep it from looking frozen.
    auto limp = [&](float t) {
        return K(t)
            .free()
            .r(SPINE1, 0.5f)
            .r(SPINE2, 0.4f)
            .r(NECK, 0.4f)
            .r(HEAD, 0.3f)
            .r(L_UPLEG, -0.6f)
            .r(R_UPLEG, -0.5f)
            .r(L_LEG, 0.9f)
            .r(R_LEG, 0.8f)
            .r(L_ARM, -0.3f, 0, 0.1f)
            .r(R_ARM, -0.2f, 0, -0.1f);
    };
    c.keys("carried", 2.0f, true, {limp(0), limp(1.0f).r(L_ARM, -0.1f).r(R_ARM, 0.1f), limp(2.0f)});
    // s swaps the sides: at 1 the left arm is at -1.4 and the right at -2.6, the left thigh at
    // -1.2 and the right at -0.4; at -1 these change places.
    auto flail = [&](float t, float s) {
        return K(t)
            .free()
            .r(L_ARM, -2.0f + 0.6f * s, 0, 1.0f)
            .r(R_ARM, -2.0f - 0.6f * s, 0, -1.0f)
            .r(L_FOREARM, -0.8f)
            .r(R_FOREARM, -0.8f)
            .r(L_UPLEG, -0.8f - 0.4f * s)
            .r(R_UPLEG, -0.8f + 0.4f * s)
            .r(L_LEG, 1.0f)
            .r(R_LEG, 1.0f)
            .r(HEAD, -0.3f);
    };
    c.keys("flying", 0.6f, true, {flail(0, 1), flail(0.3f, -1), flail(0.6f, 1)});
    hit_recoil(c, "hit", 0.5f, 1.0f);
    // A step back in two parts: the left foot lifts and lands at -0.22, then the right follows.
    // Hips and feet all end 0.22 behind the start, so the last key is standing but moved, not the
    // rest pose.
    c.keys("stagger", 0.9f, false,
           {rest(0),
            K(0.2f)
                .h(0, -0.04f, -0.1f)
                .r(SPINE1, -0.2f)
                .r(HEAD, -0.25f)
                .r(L_ARM, -0.6f, 0, 0.7f)
                .r(R_ARM, -0.6f, 0, -0.7f)
                .foot(0, 0, 0.06f, -0.12f),
            K(0.45f)
                .h(0, -0.05f, -0.2f)
                .r(SPINE1, -0.1f)
                .r(L_ARM, -0.4f, 0, 0.6f)
                .r(R_ARM, -0.4f, 0, -0.6f)
                .foot(0, 0, 0, -0.22f)
                .foot(1, 0, 0.05f, -0.12f),
            K(0.7f).h(0, -0.02f, -0.22f).foot(0, 0, 0, -0.22f).foot(1, 0, 0, -0.2f),
            K(0.9f).h(0, 0, -0.22f).foot(0, 0, 0, -0.22f).foot(1, 0, 0, -0.22f)});
    // A quick duck under raised arms, held from 0.25 to 0.55. It does not loop, unlike the crouch
    // that standing_clips can add under the same name.
    auto crouched = [&](float t) {
        return K(t)
            .h(0, -0.35f, 0)
            .r(SPINE1, 0.4f)
            .r(NECK, -0.2f)
            .r(L_ARM, -2.2f, 0, 0.5f)
            .r(R_ARM, -2.2f, 0, -0.5f)
            .r(L_FOREARM, -1.8f)
            .r(R_FOREARM, -1.8f);
    };
    c.keys("crouch", 0.8f, false, {rest(0), crouched(0.25f), crouched(0.55f), rest(0.8f)});
    // The sign of the cross: forehead, chest, right shoulder, left shoulder, a bow.
    c.keys("cross", 1.8f, false,
           {rest(0), K(0.3f).r(R_ARM, -1.2f, 0, 0.35f).r(R_FOREARM, -2.3f),
            K(0.6f).r(R_ARM, -0.6f, 0, 0.3f).r(R_FOREARM, -1.9f),
            K(0.9f).r(R_ARM, -0.8f, 0, 0.1f).r(R_FOREARM, -2.2f),
            K(1.2f).r(R_ARM, -0.9f, 0, 0.55f).r(R_FOREARM, -2.0f),
            K(1.45f).r(SPINE1, 0.35f).r(HEAD, 0.25f).r(R_ARM, -0.2f), rest(1.8f)});
    get_ups(c);
    // x mirrors one set of keys for both sides. The hips end 0.16 to the side with the feet under
    // them at 0.18 and 0.16, so a dodge also ends moved from its start.
    for (int s = 0; s < 2; ++s) {
        float x = s == 0 ? 1.0f : -1.0f;  // left is +x
        c.keys(s == 0 ? "dodgeL" : "dodgeR", 0.6f, false,
               {rest(0),
                K(0.22f)
                    .h(0.16f * x, -0.06f, 0)
                    .r(SPINE, 0, 0, 0.25f * x)
                    .r(HEAD, 0, 0, -0.15f * x)
                    .foot(0, 0.22f * x, 0, 0)
                    .foot(1, 0.12f * x, 0, 0),
                K(0.6f).h(0.16f * x, 0, 0).foot(0, 0.18f * x, 0, 0).foot(1, 0.16f * x, 0, 0)});
    }
}

void client_clips(const Rig& rig, const Style& st, std::vector<engine::anim::AnimationClip>& out) {
    Ctx c{rig, st, out};
    // A sheet held up in the left hand, the briefcase hanging from the right, the head
    // turning from one side to the other.
    auto papers = [](Key k, float forearm) {
        // The key comes in by value and goes back changed, so this arm pose can be laid on a key
        // and the head angles chained on after it.
        return k.r(L_ARM, -0.6f, 0, -0.2f)
            .r(L_FOREARM, forearm)
            .r(R_ARM, -0.08f, 0, -0.06f)
            .r(R_FOREARM, -0.15f);
    };
    c.keys("inspect", 4.0f, true,
           {papers(rest(0), -2.2f).r(HEAD, 0.15f, 0.3f),
            papers(K(2.0f), -2.25f).r(HEAD, 0.2f, -0.3f, 0.1f),
            papers(rest(4.0f), -2.2f).r(HEAD, 0.15f, 0.3f)});
    talk(c, "talk", 3.0f);
    // jab works shoulder and elbow together: at 0.25 the upper arm goes from -1.2 to -1.45 while
    // the forearm opens from -0.4 to -0.15, so the arm straightens as it thrusts.
    auto point = [&](float t, float jab) {
        return K(t)
            .r(R_ARM, -1.2f - jab, 0, 0.1f)
            .r(R_FOREARM, -0.4f + jab)
            .r(SPINE1, 0.05f + jab * 0.2f)
            .r(L_ARM, 0.1f, 0, 0.5f)
            .r(L_FOREARM, -1.9f)
            .r(HEAD, 0.05f);
    };
    c.keys("angry", 1.4f, true,
           {point(0, 0), point(0.35f, 0.25f), point(0.7f, 0), point(1.05f, 0.25f), point(1.4f, 0)});
    hit_recoil(c, "flinch", 0.5f, 0.7f);
    // The right foot steps back and is still at -0.18 in the last key; the hips and upper body
    // return to rest.
    c.keys("reactMedium", 0.8f, false,
           {rest(0),
            K(0.15f)
                .h(0, -0.06f, -0.08f)
                .r(SPINE1, -0.3f)
                .r(SPINE2, -0.2f)
                .r(HEAD, -0.35f, 0.2f)
                .r(L_ARM, -0.6f, 0, 0.7f)
                .r(R_ARM, -0.6f, 0, -0.7f)
                .foot(1, 0, 0.05f, -0.1f),
            K(0.4f).h(0, -0.03f, -0.1f).r(SPINE1, 0.1f).foot(1, 0, 0, -0.18f),
            K(0.8f).foot(1, 0, 0, -0.18f)});
    // The same recoil as "flinch" at 0.45 strength: the head tips back by 0.3 * 0.45 = 0.135.
    hit_recoil(c, "reactLight", 0.5f, 0.45f);
    get_ups(c);
    // Brushing the chest with the right hand, then the trousers with both.
    auto brush = [](float t, float arm, float forearm) {
        // The exact comparison works because the call passes the very literal -0.5f. That stroke
        // gets 0.45 and any other arm value 0.5, so the hand shifts a little between strokes.
        return K(t)
            .r(R_ARM, arm, 0, arm == -0.5f ? 0.45f : 0.5f)
            .r(R_FOREARM, forearm)
            .r(L_ARM, -0.4f, 0, 0.2f)
            .r(L_FOREARM, -0.8f)
            .r(HEAD, 0.4f, 0.3f);
    };
    // Going from -0.5 to -0.3 in arms while the back stays bent moves both hands along the
    // trousers.
    auto bent = [](float t, float arms) {
        return K(t)
            .h(0, -0.12f, 0)
            .r(SPINE1, 0.5f)
            .r(HEAD, 0.3f)
            .r(R_ARM, arms)
            .r(R_FOREARM, -0.3f)
            .r(L_ARM, arms)
            .r(L_FOREARM, -0.3f);
    };
    c.keys("dustOff", 1.5f, false,
           {rest(0), brush(0.25f, -0.6f, -1.3f), brush(0.45f, -0.5f, -1.0f),
            brush(0.65f, -0.6f, -1.3f), bent(0.95f, -0.5f), bent(1.15f, -0.3f), rest(1.5f)});
}

}  // namespace chargen
