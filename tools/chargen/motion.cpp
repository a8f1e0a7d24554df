/*
 * Turns parameters into functions that fill a whole pose for a given time. Each starts from the
 * character's styled stance, sets the hips and upper body, and solves the legs from ankle targets
 * after that, since those targets don't move with the hips. One kind of function computes a cyclic
 * gait, another blends between keys, and the ground speed of either can be measured back from the
 * ankle it actually produces.
 */
#include "motion.h"

#include <algorithm>
#include <cmath>

namespace chargen {

namespace {
constexpr float PI = 3.14159265358979f;

float smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

glm::vec3 ankle_rest(const Rig& rig, int side) {
    return rig.rest_global[side == 0 ? L_FOOT : R_FOOT];
}

// A quaternion and its negative are the same rotation; flipping one makes the blend take the
// shorter way round.
glm::quat slerp_short(glm::quat a, glm::quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}
}  // namespace

// Overwrites the entire pose, so it has to come before other changes. The neck and head undo the
// bend of the spine: a stoop of 0.2 adds 0.08 + 0.12 and takes back 0.14 + 0.06.
void style_pose(const Rig& rig, const Style& st, Pose& p) {
    p = Pose();
    p.hips = rig.rest_global[HIPS] - glm::vec3(0, 0.01f, 0);
    p.rot[SPINE1] = euler(st.stoop * 0.4f, 0, 0);
    p.rot[SPINE2] = euler(st.stoop * 0.6f, 0, 0);
    p.rot[NECK] = euler(-st.stoop * 0.7f, 0, 0);
    p.rot[HEAD] = euler(-st.stoop * 0.3f, 0, 0);
    p.rot[L_ARM] = euler(st.stoop * 0.5f, 0, st.arms_out);
    p.rot[R_ARM] = euler(st.stoop * 0.5f, 0, -st.arms_out);
    p.rot[L_FOREARM] = euler(-0.15f, 0, 0);
    p.rot[R_FOREARM] = euler(-0.15f, 0, 0);
}

// The returned function refers to rig without copying it, so the rig must outlive it; the style
// and the gait are copied.
PoseFn gait(const Rig& rig, const Style& st, const Gait& g) {
    return [&rig, st, g](float t, Pose& p) {
        style_pose(rig, st, p);
        const float k = rig.rest_global[HEAD_TOP].y / 1.78f;
        // At 1.4 m/s with a duty of 0.6 and a period of 1 s, this is 0.84 m.
        const float len = g.speed * g.duty * g.period;  // stride of one foot on the ground
        const float reach = 0.985f * (rig.thigh + rig.shin);
        const float hip_drop = rig.rest_global[HIPS].y - rig.rest_global[L_UPLEG].y;
        float hips_y = rig.rest_global[HIPS].y - g.hips;
        glm::vec3 ankle[2];
        glm::quat foot[2];
        for (int s = 0; s < 2; ++s) {
            // The second foot runs half a cycle after the first.
            float ph = std::fmod(t / g.period + 0.5f * float(s), 1.0f);
            glm::vec3 a = ankle_rest(rig, s);
            a.x *= g.width;
            a.z = 0.0f;
            if (ph < g.duty) {
                float u = ph / g.duty;
                // The planted foot slides back at constant speed, covering len in duty * period
                // seconds, which is exactly g.speed. Easing here would make the feet skate.
                a.z = len * 0.5f - len * u;
                foot[s] = glm::quat(1, 0, 0, 0);
                // The hips stay low enough for the standing leg to reach its foot.
                float dz = a.z, dy2 = reach * reach - dz * dz;
                // With a reach of 0.8 and the foot 0.42 ahead, the hip joint may be at most 0.68
                // above the ankle. While both feet are down the stricter limit wins.
                if (dy2 > 0.0f) hips_y = std::min(hips_y, a.y + std::sqrt(dy2) + hip_drop);
            } else {
                float u = (ph - g.duty) / (1.0f - g.duty);
                a.z = -len * 0.5f + len * (0.5f - 0.5f * std::cos(PI * u));
                a.y += g.lift * k * std::sin(PI * u);
                // The pitch is zero at both ends of the swing, so it joins the flat planted foot
                // without a jump.
                foot[s] = euler(
                    0.45f * std::sin(PI * u) * (1.0f - u) * 2.0f - 0.2f * std::sin(PI * u) * u, 0,
                    0);
            }
            ankle[s] = a;
        }
        p.hips.y = hips_y;
        const float w = 2 * PI * t / g.period;
        p.rot[HIPS] = euler(0, 0.08f * std::cos(w), 0.03f * std::sin(w) * st.bounce);
        p.rot[SPINE] = euler(g.lean * 0.5f, -0.05f * std::cos(w), 0);
        p.rot[SPINE1] = euler(st.stoop * 0.4f + g.lean * 0.5f, -0.04f * std::cos(w), 0);
        p.rot[NECK] = euler(-st.stoop * 0.7f - g.lean * 0.6f, 0, 0);
        const float sw = g.arm * st.swing;
        // The arms swing in opposite phase. Cosine peaks at t = 0, when the left foot is farthest
        // forward.
        p.rot[L_ARM] = euler(st.stoop * 0.5f + sw * std::cos(w), 0, st.arms_out);
        p.rot[R_ARM] = euler(st.stoop * 0.5f - sw * std::cos(w), 0, -st.arms_out);
        p.rot[L_FOREARM] = euler(-g.elbow - 0.25f * sw * (1 - std::cos(w)), 0, 0);
        p.rot[R_FOREARM] = euler(-g.elbow - 0.25f * sw * (1 + std::cos(w)), 0, 0);
        for (int s = 0; s < 2; ++s)
            solve_leg(rig, p, s, ankle[s], {0.08f * (s ? -1 : 1), 0, 1}, foot[s]);
    };
}

// Needs at least one key, in order of time. As in gait, rig is held by reference.
PoseFn keyed(const Rig& rig, const Style& st, std::vector<Key> keys, PoseFn extra) {
    return [&rig, st, keys = std::move(keys), extra](float t, Pose& p) {
        auto make = [&](const Key& k, Pose& out) {
            style_pose(rig, st, out);
            for (const auto& [bone, e] : k.rot)
                out.rot[bone] = out.rot[bone] * euler(e.x, e.y, e.z);
            out.hips += k.hips;
            out.rot[HIPS] = euler(k.hips_rot.x, k.hips_rot.y, k.hips_rot.z) * out.rot[HIPS];
            // A planted key's legs are solved on its own pose, so that a blend toward or from
            // a free key starts from the legs it shows.
            if (k.plant)
                for (int s = 0; s < 2; ++s)
                    solve_leg(rig, out, s, ankle_rest(rig, s) + k.feet[s],
                              {0.08f * (s ? -1 : 1), 0, 1}, glm::quat(1, 0, 0, 0));
        };
        // Times before the first key or after the last hold that key's pose. Where two keys share
        // a time, the later one takes over at once.
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].t <= t) ++i;
        const Key& a = keys[i];
        const Key& b = i + 1 < keys.size() ? keys[i + 1] : keys[i];
        // Between keys at 0.2 and 0.6, t = 0.3 is a quarter of the way and eases to about 0.16.
        float u = b.t > a.t ? smooth((t - a.t) / (b.t - a.t)) : 0.0f;
        Pose pa, pb;
        make(a, pa);
        make(b, pb);
        style_pose(rig, st, p);
        p.hips = glm::mix(pa.hips, pb.hips, u);
        for (int bone = 0; bone < BONE_COUNT; ++bone)
            p.rot[bone] = slerp_short(pa.rot[bone], pb.rot[bone], u);
        // Blended joint angles alone would let planted feet drift, so the legs are solved again
        // for the blended hips.
        if (a.plant && b.plant) {
            for (int s = 0; s < 2; ++s) {
                glm::vec3 ankle = ankle_rest(rig, s) + glm::mix(a.feet[s], b.feet[s], u);
                solve_leg(rig, p, s, ankle, {0.08f * (s ? -1 : 1), 0, 1}, glm::quat(1, 0, 0, 0));
            }
        }
        // Runs last, so it can adjust or override anything in the finished pose.
        if (extra) extra(t, p);
    };
}

float measure_stance_speed(const Rig& rig, const PoseFn& fn, float period) {
    // The left ankle's backward speed over the frames in which it stands lowest.
    const int n = 240;
    std::vector<glm::vec3> pos(size_t(n) + 1);
    float low = 1e9f;
    for (int i = 0; i <= n; ++i) {
        Pose p;
        fn(period * float(i) / float(n), p);
        pos[size_t(i)] = glm::vec3(forward_kinematics(rig, p)[L_FOOT][3]);
        low = std::min(low, pos[size_t(i)].y);
    }
    double sum = 0.0;
    int count = 0;
    const float dt = period / float(n);
    for (int i = 0; i < n; ++i)
        if (pos[size_t(i)].y < low + 0.003f && pos[size_t(i) + 1].y < low + 0.003f) {
            // Forward is +z, so a planted foot moves toward -z and the sign is turned to give a
            // positive speed.
            sum += -(pos[size_t(i) + 1].z - pos[size_t(i)].z) / dt;
            ++count;
        }
    return count ? float(sum / count) : 0.0f;
}

}  // namespace chargen
