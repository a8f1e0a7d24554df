// The meshes of a person: the skinned body with hands and shoes, and the head parts, the face
// (with its blend shapes) last of them.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "body.h"

namespace chargen {

// Builds a person out of simple solids set on a rig's rest pose: lathed rings, tapered limbs,
// ellipsoids and boxes, each with a material and a rule that ties its vertices to bones.
// build_body fills the caller's one mesh, while build_head_parts appends a named mesh for each
// head piece. Vertices of brows, eyes and mouth carry a tag, and face_delta turns tag and position
// into an offset for each shape name. Both builders take their scale from the height of HEAD_TOP,
// so the rig's rest pose has to be filled in first.
const std::vector<std::string> FACE_SHAPES = {"smile",    "angry",     "surprise", "fear",
                                              "pain",     "mouthOpen", "sneer",    "browUp",
                                              "browDown", "squint"};

namespace {

// Marks the facial feature a vertex belongs to. face_delta moves only tagged vertices, so skull,
// nose and ears stay still in every shape. L is the +x side and matches index 0 of Face::eye.
enum Tag { T_NONE, T_BROW_L, T_BROW_R, T_MOUTH, T_EYE_L, T_EYE_R };

// Every vertex gets the same two bones and the same w1, wherever it lies. The values are captured
// by copy, so the rule stays valid after this call returns.
WeightRule mix2(int b0, int b1, float w1) {
    return [=](Vtx& v) {
        v.b0 = b0;
        v.b1 = b1;
        v.w1 = w1;
    };
}

struct Face {
    glm::vec3 c;  // centre of the skull
    // Scale against a head top at 1.78: a rig with HEAD_TOP at 1.602 gives 0.9, and the offsets on
    // the face shrink by a tenth.
    float k;
    glm::vec3 eye[2], mouth;
};

Face face_frame(const Rig& rig) {
    Face f;
    f.k = rig.rest_global[HEAD_TOP].y / 1.78f;
    f.c = rig.rest_global[HEAD] + glm::vec3(0, 0.085f, 0.012f) * f.k;
    for (int s = 0; s < 2; ++s)
        f.eye[s] = f.c + glm::vec3(s == 0 ? 0.034f : -0.034f, 0.012f, 0.084f) * f.k;
    f.mouth = f.c + glm::vec3(0, -0.046f, 0.088f) * f.k;
    return f;
}

// Returns how far one vertex moves for a shape. Each branch picks its features by tag; a name that
// matches no branch, or an untagged vertex, yields zero. Offsets are multiplied by k or taken from
// a distance that already contains it, so an expression keeps its proportions on any height.
glm::vec3 face_delta(const Face& f, const std::string& shape, const Vtx& v) {
    const float k = f.k;
    glm::vec3 d(0.0f);
    const bool brow = v.tag == T_BROW_L || v.tag == T_BROW_R;
    const bool eye = v.tag == T_EYE_L || v.tag == T_EYE_R;
    const bool mouth = v.tag == T_MOUTH;
    const float side = v.p.x >= 0 ? 1.0f : -1.0f;
    // 1 at the middle of the face, falling to 0 at 0.055 k on either side. With k = 1 a brow
    // vertex at x = 0.022 gets 0.6, so "angry" lowers it by 0.004 + 0.008 * 0.6 = 0.0088.
    const float inner = brow ? std::clamp(1.0f - std::fabs(v.p.x) / (0.055f * k), 0.0f, 1.0f) : 0;
    // Runs from -1 at the right corner to 1 at the left. The 0.026 is the half width of the mouth
    // ellipsoid in build_head_parts, so the two have to change together. Plain xm spreads or tilts
    // the mouth, xm squared treats both corners alike.
    const float xm = mouth ? std::clamp(v.p.x / (0.026f * k), -1.0f, 1.0f) : 0;
    const bool lower = v.p.y < f.mouth.y;
    // Measured from the eye's own centre, so scaling it resizes the white and the pupil about one
    // point.
    glm::vec3 eye_d = eye ? v.p - f.eye[v.tag == T_EYE_L ? 0 : 1] : glm::vec3(0);
    if (shape == "smile") {
        if (mouth) d = {0.005f * xm * k, 0.010f * xm * xm * k, 0};
        if (eye) d.y = -0.2f * std::max(0.0f, eye_d.y);
    } else if (shape == "angry") {
        if (brow) d = {-0.003f * side * k, (-0.004f - 0.008f * inner) * k, 0};
        if (mouth) d = {0, -0.005f * xm * xm * k, 0};
    } else if (shape == "surprise") {
        if (brow) d.y = 0.012f * k;
        if (eye) d = eye_d * 0.3f;
        if (mouth) d.y = lower ? -0.013f * k : 0.002f * k;
    } else if (shape == "fear") {
        if (brow) d.y = (0.003f + 0.010f * inner) * k;
        if (mouth) d = {0.007f * xm * k, lower ? -0.005f * k : 0.0f, 0};
        if (eye) d = eye_d * 0.2f;
    } else if (shape == "pain") {
        if (brow) d.y = (0.009f * inner - 0.003f * (1 - inner)) * k;
        if (eye) d.y = -0.5f * eye_d.y;
        if (mouth) d = {0.004f * xm * k, -0.006f * xm * xm * k, 0};
    } else if (shape == "mouthOpen") {
        if (mouth && lower) d.y = -0.017f * (1.0f - 0.5f * xm * xm) * k;
    } else if (shape == "sneer") {
        // max(0, -xm) is zero on the left half, so only the right corner curls up, together with
        // the lowered right brow.
        if (mouth) d.y = 0.008f * std::max(0.0f, -xm) * k + (lower ? 0.0f : 0.002f * k);
        if (v.tag == T_BROW_R) d.y = -0.004f * k;
    } else if (shape == "browUp") {
        if (brow) d.y = 0.011f * k;
    } else if (shape == "browDown") {
        if (brow) d.y = -0.008f * k;
    } else if (shape == "squint") {
        if (eye) d.y = -0.55f * eye_d.y;
        if (brow) d.y = -0.002f * k;
    } else if (shape == "happy") {
        // The recursion goes one level deep, as both inner shapes are plain ones. At the top of
        // the eye they add up to -0.2 - 0.3 * 0.55 = -0.365 of its height above the centre.
        d = face_delta(f, "smile", v) + face_delta(f, "squint", v) * 0.3f;
    } else if (shape == "confused") {
        if (v.tag == T_BROW_L) d.y = 0.012f * k;
        if (v.tag == T_BROW_R) d.y = -0.004f * k;
        // xm keeps its sign, so the left corner rises while the right one sinks.
        if (mouth) d.y = 0.004f * xm * k;
    }
    return d;
}

}  // namespace

void build_body(const Look& look, const Rig& rig, MeshBuilder& mb) {
    const auto& g = rig.rest_global;
    const float k = g[HEAD_TOP].y / 1.78f;
    const float sw = look.body.shoulder, hw = look.body.hip, bl = look.belly;
    const std::string sleeve = look.sleeve.empty() ? look.top : look.sleeve;
    // Heights follow the rig, but the trunk's radii do not: a taller person gets a longer trunk of
    // the same girth, and width comes from shoulder, hip and belly.
    auto Y = [&](float y) { return y * k; };

    // Pelvis and torso, bending with the spine.
    WeightRule spine = by_height({{HIPS, g[HIPS].y},
                                  {SPINE, g[SPINE].y},
                                  {SPINE1, g[SPINE1].y},
                                  {SPINE2, g[SPINE2].y},
                                  {NECK, g[NECK].y + 0.02f}});
    // The trousers reach up to 1.02 while the top starts at 0.97. This overlap, and the spine rule
    // they share, keep the waist closed when the body bends.
    mb.lathe(look.pants,
             {{{0, Y(0.84f), 0}, 0.155f * hw, 0.11f},
              {{0, Y(0.93f), 0}, 0.165f * hw, 0.118f},
              {{0, Y(1.02f), 0.0f}, 0.160f * hw + bl * 0.5f, 0.118f + bl * 0.5f}},
             spine, {1, 0, 0}, 12, 0.5f);
    // The belly is largest in the 1.10 ring, where it also pushes the centre forward by half its
    // size. With belly 0.04 the front there moves from 0.135 to 0.195, the back only from -0.115
    // to -0.135. The rings from 1.35 up ignore it.
    std::vector<Ring> torso = {
        {{0, Y(0.97f), 0.0f}, 0.165f * hw + bl * 0.3f, 0.122f + bl * 0.3f},
        {{0, Y(1.10f), 0.01f + bl * 0.5f}, 0.160f * std::max(hw, sw) + bl, 0.125f + bl},
        {{0, Y(1.23f), 0.01f + bl * 0.3f}, 0.168f * sw + bl * 0.6f, 0.128f + bl * 0.6f},
        {{0, Y(1.35f), 0.0f}, 0.182f * sw, 0.125f},
        {{0, Y(1.44f), -0.005f}, 0.170f * sw, 0.105f},
        {{0, Y(1.49f), -0.005f}, 0.075f, 0.065f}};
    mb.lathe(look.top, torso, spine, {1, 0, 0}, 14, 0.3f);
    // A skirt wins when both flags are set. The piece is rigid to the hips, so the legs swing
    // inside it without pulling the hem.
    if (look.long_coat || look.skirt) {
        float bottom = look.skirt ? 0.50f : 0.76f;
        float flare = look.skirt ? 0.215f : 0.215f;
        std::string m = look.skirt ? look.pants : look.top;
        mb.lathe(m,
                 {{{0, Y(bottom), 0.0f}, flare * hw + bl * 0.3f, 0.155f + bl * 0.3f},
                  {{0, Y(0.86f), 0.0f}, 0.2f * hw + bl * 0.3f, 0.14f + bl * 0.3f},
                  {{0, Y(0.99f), 0.0f}, 0.168f * hw + bl * 0.3f, 0.125f + bl * 0.3f}},
                 rigid(HIPS), {1, 0, 0}, 14, 0.05f);
    }
    if (look.vest) {
        // Starting from a copy of the torso keeps belly and shoulders in the outline. The neck
        // ring goes, the others grow by about 0.01 to lie outside the top, and the hem rises from
        // 0.97 to 1.0.
        std::vector<Ring> v = torso;
        v.pop_back();
        for (Ring& r : v) {
            r.rx += 0.01f;
            r.rz += 0.012f;
        }
        v.front().c.y = Y(1.0f);
        mb.lathe("orangePaint", v, spine, {1, 0, 0}, 14, 0.2f);
    }
    if (look.tie) {
        // The shirt's front and the tie down from the collar.
        mb.box("shirt", {0, Y(1.425f), 0.1f}, {0.03f, Y(0.04f), 0.012f}, spine,
               glm::angleAxis(-0.35f, glm::vec3(1, 0, 0)));
        mb.box("tie", {0, Y(1.32f), 0.126f}, {0.014f, Y(0.1f), 0.005f}, spine,
               glm::angleAxis(-0.06f, glm::vec3(1, 0, 0)));
        mb.box("tie", {0, Y(1.445f), 0.112f}, {0.017f, Y(0.014f), 0.008f}, spine,
               glm::angleAxis(-0.35f, glm::vec3(1, 0, 0)));
    }

    for (int s = 0; s < 2; ++s) {
        const float x = s == 0 ? 1.0f : -1.0f;
        // Added to a left bone these give the right one, so the bone list must keep each right arm
        // bone 4 places, and each right leg bone 5 places, after its left twin.
        const int o = s == 0 ? 0 : 4, l = s == 0 ? 0 : 5;
        const int sh = L_SHOULDER + o, arm = L_ARM + o, fa = L_FOREARM + o, hand = L_HAND + o;
        // Shoulder, upper arm, forearm, cuff.
        mb.ellipsoid(sleeve, g[arm] + glm::vec3(-0.018f * x, 0.0f, 0),
                     glm::vec3(0.058f, 0.052f, 0.06f), mix2(arm, SPINE2, 0.4f), 0,
                     glm::quat(1, 0, 0, 0), 6, 10);
        // The radius 0.046 ends this limb and begins the forearm, so the sleeve has no step at the
        // elbow.
        mb.limb(sleeve, g[arm], g[fa], 0.056f, 0.046f, segment(arm, sh, fa, g[arm], g[fa], 0.2f));
        mb.limb(sleeve, g[fa], g[hand] + glm::vec3(0, 0.02f, 0), 0.046f, 0.037f,
                segment(fa, arm, hand, g[fa], g[hand], 0.25f));
        if (look.stripes)
            mb.box("white", (g[arm] + g[fa]) * 0.5f + glm::vec3(0.05f * x, 0, 0),
                   {0.006f, glm::length(g[fa] - g[arm]) * 0.5f, 0.012f}, rigid(arm));
        // The hand: palm, four fingers, the thumb in front.
        glm::vec3 hp = g[hand];
        WeightRule hr = rigid(hand);
        mb.ellipsoid("skin", hp + glm::vec3(0, -0.045f, 0.004f), {0.019f, 0.048f, 0.043f}, hr, 0,
                     glm::quat(1, 0, 0, 0), 6, 8);
        // Fingers run from z 0.027 to -0.027 in steps of 0.018. With a root radius of 0.0095 each
        // is 0.019 thick, so neighbours just touch. They follow the hand bone alone, so no clip
        // can curl them.
        for (int f = 0; f < 4; ++f) {
            float z = 0.027f - 0.018f * float(f);
            float len = f == 1 ? 0.062f : f == 3 ? 0.048f : 0.057f;
            glm::vec3 a = hp + glm::vec3(-0.002f * x, -0.082f, z);
            glm::vec3 b = a + glm::vec3(-0.014f * x, -len, 0.004f);
            mb.limb("skin", a, b, 0.0095f, 0.008f, hr, 6);
        }
        mb.limb("skin", hp + glm::vec3(-0.012f * x, -0.03f, 0.036f),
                hp + glm::vec3(-0.022f * x, -0.078f, 0.052f), 0.011f, 0.009f, hr, 6);

        // Thigh, shin, shoe.
        const int up = L_UPLEG + l, leg = L_LEG + l, foot = L_FOOT + l, toe = L_TOE + l;
        mb.limb(look.pants, g[up] + glm::vec3(0, 0.03f, 0), g[leg], 0.09f * hw, 0.064f,
                segment(up, HIPS, leg, g[up], g[leg], 0.2f), 10);
        mb.limb(look.pants, g[leg], g[foot] + glm::vec3(0, 0.02f, 0), 0.062f, 0.045f,
                segment(leg, up, foot, g[leg], g[foot], 0.2f), 10);
        // This stripe covers 70% of the height from hip to ankle and crosses the knee, so it needs
        // a segment rule where the arm's stripe can be rigid.
        if (look.stripes)
            mb.box("white", (g[up] + g[foot]) * 0.5f + glm::vec3(0.07f * x * hw, 0, 0),
                   {0.006f, (g[up].y - g[foot].y) * 0.35f, 0.012f},
                   segment(up, -1, leg, g[up], g[leg]));
        // The shoe is lathed from heel to tip, so the rings' second radius stands upright. Both
        // ends clear the ground by 0.005 k: 0.05 - 0.045 and 0.035 - 0.03.
        glm::vec3 heel = glm::vec3(g[foot].x, 0.05f * k, g[foot].z - 0.05f * k);
        glm::vec3 tip = glm::vec3(g[foot].x, 0.035f * k, g[toe].z + 0.065f * k);
        mb.lathe(look.shoe,
                 {{heel, 0.043f, 0.045f * k},
                  {(heel + tip) * 0.5f + glm::vec3(0, 0.004f, 0), 0.05f, 0.044f * k},
                  {tip, 0.043f, 0.03f * k}},
                 segment(foot, -1, toe, heel, tip, 0.3f), {1, 0, 0}, 10, 0.9f);
    }

    // The neck.
    mb.limb(
        "skin", {0, g[NECK].y - 0.07f * k, -0.005f}, {0, g[HEAD].y + 0.03f * k, 0.0f}, 0.052f,
        0.05f,
        by_height(
            {{SPINE2, g[NECK].y - 0.06f * k}, {NECK, g[NECK].y}, {HEAD, g[HEAD].y + 0.02f * k}}),
        10);

    // What the hands carry.
    const glm::vec3 rh = g[R_HAND];
    if (look.broom) {
        glm::vec3 top = rh + glm::vec3(-0.01f, 0.42f, 0.06f);
        // This end has a fixed height and is not measured from the hand: 0.16 less the head's 0.14
        // leaves it 0.02 above the ground in the rest pose, however tall the person.
        glm::vec3 bottom = glm::vec3(rh.x - 0.03f, 0.16f, rh.z + 0.12f);
        mb.limb("handrail", top, bottom, 0.014f, 0.014f, rigid(R_HAND), 6);
        mb.lathe("sandbox",
                 {{bottom + glm::vec3(0, 0.02f, 0), 0.03f, 0.03f},
                  {bottom + glm::vec3(0, -0.08f, 0.01f), 0.075f, 0.05f},
                  {bottom + glm::vec3(0, -0.14f, 0.02f), 0.09f, 0.06f}},
                 rigid(R_HAND), {1, 0, 0}, 10, 0.2f);
    }
    if (look.briefcase) {
        // The handle spans 0.125 to 0.085 below the hand bone and so reaches just inside the palm,
        // whose lowest point is 0.093 below it.
        glm::vec3 c = rh + glm::vec3(-0.02f, -0.28f, 0.02f);
        mb.box("shoe", c, {0.045f, 0.15f, 0.21f}, rigid(R_HAND));
        mb.box("brass", c + glm::vec3(0, 0.152f, 0), {0.02f, 0.004f, 0.05f}, rigid(R_HAND));
        mb.box("shoe", c + glm::vec3(0, 0.175f, 0), {0.012f, 0.02f, 0.05f}, rigid(R_HAND));
    }
}

void build_head_parts(const Look& look, const Rig& rig,
                      std::vector<std::pair<std::string, MeshBuilder>>& parts) {
    Face f = face_frame(rig);
    const float k = f.k;
    const glm::vec3 skull(0.092f * k, 0.112f * k, 0.102f * k);
    WeightRule head = rigid(HEAD);
    if (!look.hair.empty() && look.hat != "scarf") {
        MeshBuilder hair;
        // Bare hair tops out at 0.142 k above the skull's centre. Under a hat it drops to 0.125 k,
        // which stays below the beanie's 0.135 k.
        float up = look.hat.empty() ? 0.022f : 0.005f;
        hair.ellipsoid(look.hair, f.c + glm::vec3(0, up, -0.022f) * k,
                       skull + glm::vec3(0.008f * k), head, 0, glm::quat(1, 0, 0, 0), 10, 14);
        if (look.bun)
            hair.ellipsoid(look.hair, f.c + glm::vec3(0, 0.07f, -0.1f) * k, glm::vec3(0.045f * k),
                           head);
        parts.emplace_back("HeadHair", std::move(hair));
    }
    if (look.hat == "beanie") {
        MeshBuilder b;
        std::vector<Ring> dome;
        // A quarter circle from the top down: i = 0 gives height 0.135 k and almost no radius, i =
        // 4 gives 0.05 k and the full width. The added 0.001 keeps the top ring from collapsing to
        // a point.
        for (int i = 0; i <= 4; ++i) {
            float a = 1.5707963f * float(i) / 4.0f;
            dome.push_back({f.c + glm::vec3(0, (0.05f + 0.085f * std::cos(a)) * k, -0.012f * k),
                            (skull.x + 0.012f * k) * std::sin(a) + 0.001f,
                            (skull.z + 0.01f * k) * std::sin(a) + 0.001f});
        }
        b.lathe(look.hat_mat, dome, head, {1, 0, 0}, 14, 0.1f);
        // The band spans 0.03 to 0.07 and so hides the dome's rim at 0.05.
        b.lathe(
            look.hat_mat,
            {{f.c + glm::vec3(0, 0.03f, -0.012f) * k, skull.x + 0.004f * k, skull.z + 0.006f * k},
             {f.c + glm::vec3(0, 0.07f, -0.012f) * k, skull.x - 0.004f * k, skull.z - 0.002f * k}},
            head, {1, 0, 0}, 14, 0.2f);
        parts.emplace_back("HeadBeanie", std::move(b));
    } else if (look.hat == "cap") {
        // A flat cap: a low crown over the top of the head and a short peak above the eyes.
        MeshBuilder b;
        std::vector<Ring> crown;
        for (int i = 0; i <= 4; ++i) {
            float a = 1.5707963f * float(i) / 4.0f;
            crown.push_back({f.c + glm::vec3(0, (0.045f + 0.075f * std::cos(a)) * k, -0.008f * k),
                             (skull.x + 0.01f * k) * std::sin(a) + 0.001f,
                             (skull.z + 0.012f * k) * std::sin(a) + 0.001f});
        }
        b.lathe(look.hat_mat, crown, head, {1, 0, 0}, 14, 0.1f);
        b.box(look.hat_mat, f.c + glm::vec3(0, 0.05f, 0.112f) * k,
              glm::vec3(0.068f, 0.005f, 0.04f) * k, head,
              glm::angleAxis(0.12f, glm::vec3(1, 0, 0)));
        parts.emplace_back("HeadCap", std::move(b));
    } else if (look.hat == "scarf") {
        MeshBuilder b;
        // Larger than the skull by 0.016 but set back by 0.02: it covers the sides, while in front
        // it ends at 0.098 against the skull's 0.102, so the face shows.
        b.ellipsoid(look.hat_mat, f.c + glm::vec3(0, 0.008f, -0.02f) * k,
                    skull + glm::vec3(0.016f * k), head, 0, glm::quat(1, 0, 0, 0), 10, 14);
        b.ellipsoid(look.hat_mat, f.c + glm::vec3(0, -0.11f, 0.05f) * k,
                    glm::vec3(0.035f, 0.025f, 0.03f) * k, head);
        parts.emplace_back("HeadScarf", std::move(b));
    }
    if (look.beard || look.moustache) {
        MeshBuilder b;
        if (look.beard)
            b.ellipsoid(look.beard_mat, f.c + glm::vec3(0, -0.072f, 0.028f) * k,
                        glm::vec3(0.086f, 0.072f, 0.074f) * k, head, 0, glm::quat(1, 0, 0, 0), 8,
                        12);
        // Added in both cases, so a full beard includes the moustache.
        b.ellipsoid(look.beard_mat, f.mouth + glm::vec3(0, 0.013f, 0.006f) * k,
                    glm::vec3(0.032f, 0.008f, 0.01f) * k, head);
        parts.emplace_back("HeadBeard", std::move(b));
    }

    MeshBuilder face;
    face.ellipsoid("skin", f.c, skull, head, T_NONE, glm::quat(1, 0, 0, 0), 10, 14);
    face.ellipsoid("skin", f.c + glm::vec3(0, -0.056f, 0.028f) * k,
                   glm::vec3(0.07f, 0.058f, 0.075f) * k, head);
    face.ellipsoid("skin", f.c + glm::vec3(0, -0.006f, 0.1f) * k,
                   glm::vec3(0.014f, 0.024f, 0.019f) * k, head, T_NONE,
                   glm::angleAxis(0.25f, glm::vec3(1, 0, 0)), 6, 8);
    for (int s = 0; s < 2; ++s) {
        float x = s == 0 ? 1.0f : -1.0f;
        face.ellipsoid("skin", f.c + glm::vec3(0.092f * x, 0.0f, -0.002f) * k,
                       glm::vec3(0.012f, 0.026f, 0.018f) * k, head, T_NONE, glm::quat(1, 0, 0, 0),
                       5, 8);
        int eye_tag = s == 0 ? T_EYE_L : T_EYE_R;
        face.ellipsoid("white", f.eye[s], glm::vec3(0.016f, 0.011f, 0.009f) * k, head, eye_tag,
                       glm::quat(1, 0, 0, 0), 5, 8);
        face.ellipsoid("black", f.eye[s] + glm::vec3(0, 0, 0.007f) * k, glm::vec3(0.0075f * k),
                       head, eye_tag, glm::quat(1, 0, 0, 0), 4, 6);
        // Brows borrow the hair's material, and fall back to "beard" when there is no hair or a
        // scarf hides it.
        face.box(look.hat == "scarf" || look.hair.empty() ? "beard" : look.hair,
                 f.eye[s] + glm::vec3(0.002f * x, 0.025f, 0.008f) * k,
                 glm::vec3(0.019f, 0.0045f, 0.005f) * k, head,
                 glm::angleAxis(0.12f * x, glm::vec3(0, 0, 1)), s == 0 ? T_BROW_L : T_BROW_R);
    }
    face.ellipsoid("skinRed", f.mouth, glm::vec3(0.026f, 0.0075f, 0.008f) * k, head, T_MOUTH,
                   glm::quat(1, 0, 0, 0), 6, 10);
    std::vector<std::string> shapes =
        look.client_face ? std::vector<std::string>{"angry", "happy", "confused"} : FACE_SHAPES;
    face.set_morphs(shapes, [f, client = look.client_face](const std::string& shape, const Vtx& v) {
        glm::vec3 d = face_delta(f, shape, v);
        // The client's list has no browDown to mix in, so its anger carries half of it: at k = 1
        // the outer brow sinks by 0.004 + 0.004 = 0.008.
        if (client && shape == "angry") d += face_delta(f, "browDown", v) * 0.5f;
        return d;
    });
    parts.emplace_back("Head", std::move(face));
}

}  // namespace chargen
