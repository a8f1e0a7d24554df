/*
 * Holds the GLSL text of the renderer's passes as C strings, so a mistake in it shows up only when
 * the GL driver compiles the shader. COMMON declares the frame and light blocks and the helpers
 * that the scene and sky shaders call, so it must stand before them; macros such as KIND_GRASS or
 * SUN_SHADOW choose what is compiled in. Scene and sky either write linear HDR colour for bloom
 * and the tone map, or with TONE_OUT tone and encode it themselves. FXAA_EDGE must likewise
 * precede FXAA_FS, and TONEMAP_FS when FXAA is defined.
 */
#include "engine/render/shaders_glsl.h"

namespace engine::render::glsl {

// The two blocks are std140, so adding or moving a member means the same change in the buffer
// behind it, and MAX_LIGHTS must be defined before this text. In sky_color e runs from 0 at the
// horizon to 1 at the pole: with u_sky_top.w at 0.5 the exponent is 2, and halfway up t = 1 -
// 0.5^2 = 0.75. Below the horizon the exponent is 50, so the ground nears its bottom colour within
// a few degrees. When u_ambient.w is set, ambient_light takes only an energy from u_ambient.r.
// ramp needs a and b to differ.
const char* COMMON = R"(
#define PI 3.14159265
layout(std140) uniform Frame {
    mat4 u_view;
    mat4 u_proj;
    mat4 u_view_proj;
    mat4 u_shadow_mat[4];
    vec4 u_shadow_rect[4];
    vec4 u_shadow_splits;   // far view depth of each cascade
    vec4 u_shadow_texel;    // world size of one shadow texel per cascade
    vec4 u_shadow_params;   // count, bias, soft, fade start (view depth)
    vec4 u_cam_pos;         // xyz, w: time
    vec4 u_cam_fwd;
    vec4 u_cam_right;
    vec4 u_cam_up;
    vec4 u_sun_dir;         // toward the sun; w: 1 with a sun
    vec4 u_sun_color;       // rgb * energy; w: specular
    vec4 u_ambient;         // rgb * energy; w: 1 = from the sky
    vec4 u_fog;             // rgb; w: density (0: off)
    vec4 u_fog2;            // x: sun scatter, y: sky affect
    vec4 u_sky_top;         // w: curve
    vec4 u_sky_horizon;     // w: energy
    vec4 u_ground_horizon;  // w: cos of the sun disk radius
    vec4 u_ground_bottom;   // w: sun disk on
    vec4 u_screen;          // w, h, 1/w, 1/h
    vec4 u_misc;            // x: ao on, y: reflection energy, z: light count
    vec4 u_tone;            // exposure, mode (0 linear, 1 reinhard, 2 aces), white
};
layout(std140) uniform Lights {
    vec4 l_pos_range[MAX_LIGHTS];
    vec4 l_color[MAX_LIGHTS];    // rgb * energy, w: specular
    vec4 l_dir_cos[MAX_LIGHTS];  // direction the light travels, w: cos of the cone (-2: point)
    vec4 l_params[MAX_LIGHTS];   // x: attenuation, y: spot edge exponent, z: source radius, w: upward share
};

// Shaders run both sides of a branch on a software rasteriser, so the two halves of the
// gradient share one power function.
vec3 sky_color(vec3 d) {
    float y = clamp(d.y, -1.0, 1.0);
    float ang = acos(y);
    bool up = y >= 0.0;
    float e = up ? 1.0 - ang / (PI * 0.5) : (ang - PI * 0.5) / (PI * 0.5);
    float k = up ? 1.0 / max(u_sky_top.w, 0.001) : 1.0 / 0.02;
    float t = clamp(1.0 - pow(1.0 - e, k), 0.0, 1.0);
    vec3 c = up ? mix(u_sky_horizon.rgb, u_sky_top.rgb, t)
                : mix(u_ground_horizon.rgb, u_ground_bottom.rgb, t);
    return c * u_sky_horizon.w;
}

float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}

vec3 ambient_light(vec3 n) {
    if (u_ambient.w < 0.5) return u_ambient.rgb;
    vec3 up = mix(u_sky_horizon.rgb, u_sky_top.rgb, 0.6) * u_sky_horizon.w;
    vec3 down = mix(u_ground_horizon.rgb, u_ground_bottom.rgb, 0.6) * u_sky_horizon.w;
    return mix(down, up, n.y * 0.5 + 0.5) * u_ambient.r;  // r holds the energy
}

#ifdef TONE_OUT
// Straight into the back buffer: the tone map pass's curve and sRGB encoding, in the shader
// that shades the pixel.
// A scene's program has its curve compiled in (TONE_LINEAR, TONE_REINHARD, else aces); the
// sky's chooses at run time.
vec3 tone_out(vec3 c) {
    c *= u_tone.x;
#if defined(TONE_LINEAR)
#elif defined(TONE_REINHARD)
    c = c * (1.0 + c / (u_tone.z * u_tone.z)) / (1.0 + c);
#elif defined(TONE_ACES)
    c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
#else
    int mode = int(u_tone.y + 0.5);
    if (mode == 2) c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    else if (mode == 1) c = c * (1.0 + c / (u_tone.z * u_tone.z)) / (1.0 + c);
#endif
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
#endif

float ramp(float a, float b, float x) {
    float u = clamp((x - a) / (b - a), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}
)";

// Each kind finds its own world position wp, and the shared tail derives depth and clip position
// from it. grass wraps the lawn around the camera: with T = 10, a root at 3 and the camera at 99,
// rel becomes 4 and the blade stands at 103, a whole number of tiles from 3. Its random values
// come from p, not from the wrapped place, so they stay the same as the camera moves. Of several
// pushers the strongest wins; they do not add up. Normals need the inverse transpose so that
// uneven scaling leaves them perpendicular.
const char* SCENE_VS = R"(
// Alpha-tested surfaces lay their depth with one program and are shaded by another where the
// depth is equal: both must place every vertex exactly alike.
invariant gl_Position;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_tangent;
layout(location = 5) in vec2 a_uv2;
layout(location = 6) in vec4 i_row0;
layout(location = 7) in vec4 i_row1;
layout(location = 8) in vec4 i_row2;
layout(location = 9) in vec4 i_color;
layout(location = 10) in vec4 i_custom;

uniform mat4 u_model;
uniform mat4 u_vp;
uniform vec4 u_uv;   // scale xy, offset zw
uniform vec4 u_tongue;  // particles: x 1 for flame tongues, y their height over width

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_tangent;
out vec3 v_local;
out vec4 v_extra;
out float v_depth;

#ifdef KIND_GRASS
uniform sampler2D u_lawn_mask;
uniform sampler2D u_trample;
uniform vec4 u_lawn;        // x0, z0, width, height
uniform vec4 u_tile;        // x: tile size
uniform vec4 u_fade;        // fade-out R0, R1; fade-in R2, R3 (R3 0: none)
uniform vec4 u_shape;       // Hmin, Hmax, width, card (1) or tuft (0)
uniform vec4 u_wind;        // time, strength, direction x, direction z
uniform vec4 u_wind_simple; // x: 1 for the simple wind
uniform vec4 u_density;     // x: density parameter
uniform vec4 u_sun;         // xyz toward the sun (zero: the frame's sun)
uniform vec4 u_pusher0;
uniform vec4 u_pusher1;
uniform vec4 u_pusher2;
uniform vec4 u_pusher3;
uniform vec4 u_pusher4;
uniform vec4 u_pusher5;
uniform vec4 u_root;
uniform vec4 u_green;
uniform vec4 u_olive;
uniform vec4 u_dry;
uniform vec4 u_straw;
uniform int u_has_trample;

void grass(out vec3 wp) {
    float T = max(u_tile.x, 0.001);
    vec2 p = i_custom.xy;
    float ang = i_custom.z;
    float rnd = i_custom.w;
    vec2 c = u_cam_pos.xz;
    vec2 rel = p - c + T * 0.5;
    rel = rel - T * floor(rel / T) - T * 0.5;
    vec2 w = c + rel;
    float d = length(rel);
    vec2 mc = vec2((w.x - u_lawn.x) / max(u_lawn.z, 0.001), (w.y - u_lawn.y) / max(u_lawn.w, 0.001));
    float inl = (mc.x >= 0.0 && mc.x <= 1.0 && mc.y >= 0.0 && mc.y <= 1.0) ? 1.0 : 0.0;
    vec4 M = textureLod(u_lawn_mask, mc, 0.0);
    float r2 = fract(91.713 * rnd + 0.137 * p.x);
    float r3 = fract(47.31 * rnd + 0.291 * p.y);
    float keep = (M.r * inl * u_density.x >= rnd) ? 1.0 : 0.0;
    float fade = 1.0 - ramp(u_fade.x, u_fade.y, d);
    if (u_fade.w > 0.0) fade *= ramp(u_fade.z, u_fade.w, d);
    vec2 f = normalize(u_cam_fwd.xz + vec2(0.00001));
    float view = (d < 2.8 || dot(rel, f) > -0.3 * d) ? 1.0 : 0.0;
    float s = keep * fade * view;
    float base_y = 0.15 * M.g - 0.03;
    if (s <= 0.0) {
        // Hidden blades collapse to a point on the ground; skip the shape and wind work.
        wp = (u_model * vec4(w.x, base_y, w.y, 1.0)).xyz;
        v_normal = vec3(0.0, 1.0, 0.0);
        v_color = vec4(0.0);
        v_extra = vec4(0.0);
        v_uv = a_uv;
        return;
    }
    float tall = mix(0.75, 1.9, M.a);
    float h = mix(u_shape.x, u_shape.y, r2 * r2) * tall * (0.6 + 0.4 * min(1.0, 1.4 * M.r));
    bool card = u_shape.w > 0.5;
    vec2 bo = card ? vec2(0.0) : a_uv;
    float ca = cos(ang), sa = sin(ang);
    vec2 boff = vec2(bo.x * ca - bo.y * sa, bo.x * sa + bo.y * ca) * (0.7 + 0.8 * r3);
    float facing = a_uv2.x, br = a_uv2.y;
    float phi = facing + ang;
    vec2 along = vec2(cos(phi), sin(phi));
    vec2 across = vec2(-sin(phi), cos(phi));
    float sx = a_pos.x, t = a_pos.y;
    float bh, hw, lean;
    if (card) {
        bh = 1.15 * h;
        hw = u_shape.z * (0.8 + 0.4 * r3);
        lean = 0.06;
    } else {
        bh = h * (0.65 + 0.7 * br);
        hw = u_shape.z * (0.75 + 0.5 * br) * (1.0 - 0.85 * t);
        lean = 0.12 + 0.38 * fract(13.1 * br + rnd);
        if (fract(5.3 * br + 3.1 * rnd) > 0.5) across = -across;
    }
    vec2 e = u_wind.zw;
    float tau = u_wind.x, K = u_wind.y;
    float ph = 0.35 * dot(w, e);
    vec2 wind;
    if (u_wind_simple.x > 0.5) {
        float gust = 0.5 + 0.5 * sin(3.8 * tau - ph);
        wind = e * (0.02 + 0.02 * gust) * K;
    } else {
        float gust = (0.5 + 0.5 * sin(4.4 * tau - ph + 1.5 * sin(0.37 * tau + 0.2 * ph))) *
                     (0.6 + 0.4 * sin(3.1 * tau - 1.7 * ph + 1.3));
        float flutter = sin((5.5 + 3.0 * r2) * tau + 6.2832 * rnd + 1.3 * w.x + 0.7 * w.y);
        wind = e * (0.02 + 0.03 * gust) * K + vec2(-e.y, e.x) * 0.008 * flutter * K;
    }
    wind *= bh / 0.12;
    float a = 0.0;
    vec2 g = vec2(0.0);
    if (u_has_trample != 0) {
        vec4 tr = textureLod(u_trample, mc, 0.0);
        a = tr.r * inl;
        g = tr.gb * 2.0 - 1.0;
    }
    vec4 P[6] = vec4[6](u_pusher0, u_pusher1, u_pusher2, u_pusher3, u_pusher4, u_pusher5);
    for (int i = 0; i < 6; ++i) {
        if (P[i].z <= 0.0) continue;
        float l = distance(w, P[i].xy);
        float q = P[i].w * (1.0 - ramp(0.35 * P[i].z, P[i].z, l));
        if (q > a) {
            a = q;
            g = (w - P[i].xy) / max(l, 0.001);
        }
    }
    a = clamp(a, 0.0, 1.0);
    vec2 B = across * lean * bh + wind + g * a * bh * 0.9;
    float b = min(0.95, length(B) / max(bh, 0.001));
    vec2 off = boff + along * sx * hw + B * t * t;
    float y = bh * t * (1.0 - 0.42 * b * b) * (1.0 - 0.55 * a);
    wp = (u_model * vec4(w.x + s * off.x, base_y + s * y, w.y + s * off.y, 1.0)).xyz;
    vec3 n = normalize(vec3(across.x, 0.0, across.y) + 2.0 * vec3(B.x, 0.0, B.y));
    v_normal = normalize(mix(n, vec3(0.0, 1.0, 0.0), 0.6));
    vec3 tip = mix(u_green.rgb, u_olive.rgb, r3);
    float dry = clamp(1.25 * M.b + 0.6 * (r2 - 0.5), 0.0, 1.0);
    tip = mix(tip, mix(u_dry.rgb, u_straw.rgb, r3), dry);
    if (fract(7.7 * br + 1.9 * rnd) >= 0.93) tip = 0.85 * u_straw.rgb;
    // A far card stands for a patch of blades seen from afar: its foot is only a little
    // darker than its tips, or the patches lie on the lawn as dark strips.
    vec3 col = card ? mix(mix(u_root.rgb, tip, 0.6), tip, ramp(0.0, 0.9, t)) * mix(0.8, 1.0, t)
                    : mix(u_root.rgb * (0.7 + 0.3 * r2), tip, ramp(0.0, 0.85, t)) * mix(0.5, 1.0, t);
    col *= 1.0 - 0.18 * a;
    vec3 sun = dot(u_sun.xyz, u_sun.xyz) > 0.0 ? normalize(u_sun.xyz) : u_sun_dir.xyz;
    vec3 v = normalize(wp - u_cam_pos.xyz);
    float vs = max(0.0, dot(v, sun));
    float glow = vs * vs * vs * t * 0.55;
    v_color = vec4(col, 1.0);
    v_extra = vec4(glow, 0.0, 0.0, 0.0);
    v_uv = a_uv;
}
#endif

void main() {
    v_color = a_color * i_color;
    v_uv = a_uv * u_uv.xy + u_uv.zw;
    v_local = a_pos;
    v_extra = i_custom;
    v_tangent = vec4(1.0, 0.0, 0.0, 1.0);
    vec3 wp;
#if defined(KIND_PARTICLES)
    vec3 centre = (u_model * vec4(i_row0.w, i_row1.w, i_row2.w, 1.0)).xyz;
    float size = i_custom.x;
    // Tongues stand taller than they are wide, their base where the dot would be.
    float tall = u_tongue.x > 0.5 ? max(u_tongue.y, 1.0) : 1.0;
    wp = centre + (u_cam_right.xyz * a_pos.x + u_cam_up.xyz * (a_pos.y * tall + 0.5 * (tall - 1.0) * 0.6)) * size;
    v_normal = -u_cam_fwd.xyz;
    v_uv = a_uv;
    v_color = i_color;
#elif defined(KIND_GRASS)
    grass(wp);
#else
    // Instance rows: the instance's affine transform, identity when not instanced.
#ifdef KIND_VEGETATION
    vec3 lp = vegetation_sway(a_pos, a_normal, (u_model * vec4(i_row0.w, i_row1.w, i_row2.w, 1.0)).xyz);
    v_uv = vegetation_uv(a_uv, i_custom);
#else
    vec3 lp = a_pos;
#endif
    vec3 ip = vec3(dot(i_row0, vec4(lp, 1.0)), dot(i_row1, vec4(lp, 1.0)), dot(i_row2, vec4(lp, 1.0)));
    wp = (u_model * vec4(ip, 1.0)).xyz;
    mat3 m = mat3(u_model) * transpose(mat3(i_row0.xyz, i_row1.xyz, i_row2.xyz));
    mat3 nm = transpose(inverse(m));
    v_normal = normalize(nm * a_normal);
    v_tangent = vec4(normalize(mat3(m) * a_tangent.xyz), a_tangent.w);
#endif
    v_world = wp;
    v_depth = -(u_view * vec4(wp, 1.0)).z;
    gl_Position = u_vp * vec4(wp, 1.0);
}
)";

// Coverage comes first: the discards run before DEPTH_ONLY returns, so a depth pass keeps the same
// holes as the shaded one. Bit 128 of u_flags makes the output premultiplied and in lit programs
// scales diffuse but not specular by alpha. With splits at 20 and 100, depth 50 picks cascade 1,
// and anything past the last split is lit. The lamp loop runs its body before its test, so LAMPS
// needs u_nlights of at least 1, and continue still advances i. A lamp's window is (1 - (d /
// range)^4)^2: about 0.88 at half range and 0 at the edge.
const char* SCENE_FS = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_tangent;
in vec3 v_local;
in vec4 v_extra;
in float v_depth;
out vec4 o_color;

uniform vec4 u_albedo;
uniform vec4 u_emission;   // rgb * energy
uniform vec4 u_pbr;        // roughness, metallic, alpha cut, specular
uniform int u_flags;
uniform sampler2D u_tex_albedo;
uniform sampler2D u_tex_normal;
uniform sampler2D u_tex_orm;
uniform sampler2DShadow u_shadow_atlas;
uniform sampler2D u_ao;
uniform samplerCube u_probe;
uniform vec4 u_probe_pos;  // xyz, w: 1 when a probe is bound
uniform vec4 u_probe_min;  // xyz, w: box projection
uniform vec4 u_probe_max;  // xyz, w: intensity
uniform int u_nlights;
uniform int u_lights[MAX_OBJECT_LIGHTS];
#ifdef KIND_TEXT3D
uniform vec4 u_outline_color;
uniform vec4 u_outline;
#endif
#ifdef KIND_PUDDLE
uniform vec4 u_rect;       // x0, z0, x1, z1 in world x-z
uniform vec4 u_specular;
#endif
#ifdef KIND_PARTICLES
uniform vec4 u_tongue;
#endif
#ifdef KIND_GRASS
uniform vec4 u_shape;
#endif

vec3 decode_srgb(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

float shadow_tap(vec2 uv, float z) { return texture(u_shadow_atlas, vec3(uv, z)); }

float sun_shadow(vec3 wp, vec3 n, float depth) {
    int count = int(u_shadow_params.x);
    if (count == 0) return 1.0;
    int c = 0;
    for (int i = 0; i < 3; ++i)
        if (i < count - 1 && depth > u_shadow_splits[i]) c = i + 1;
    if (depth > u_shadow_splits[count - 1]) return 1.0;
    vec3 p = wp + n * u_shadow_texel[c] * 1.5;
    vec4 sp = u_shadow_mat[c] * vec4(p, 1.0);
    vec3 s = sp.xyz * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    vec4 r = u_shadow_rect[c];
    vec2 uv = r.xy + s.xy * r.zw;
    float z = s.z - u_shadow_params.y;
#ifdef SOFT_SHADOW
    vec2 o = 1.0 / vec2(textureSize(u_shadow_atlas, 0));
    float sh = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sh += shadow_tap(clamp(uv + vec2(x, y) * o, r.xy, r.xy + r.zw), z);
    sh /= 9.0;
#else
    float sh = shadow_tap(uv, z);
#endif
    float fade = clamp((depth - u_shadow_params.w) / max(u_shadow_splits[count - 1] - u_shadow_params.w, 0.001), 0.0, 1.0);
    return mix(sh, 1.0, fade);
}

float d_ggx(float noh, float a) {
    float a2 = a * a;
    float d = noh * noh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}
float v_smith(float nov, float nol, float a) {
    float a2 = a * a;
    float gv = nol * sqrt(nov * nov * (1.0 - a2) + a2);
    float gl = nov * sqrt(nol * nol * (1.0 - a2) + a2);
    return 0.5 / max(gv + gl, 1e-5);
}

void add_light(vec3 L, vec3 radiance, float spec_k, vec3 N, vec3 V, vec3 dcol, vec3 f0, float a,
               inout vec3 diff, inout vec3 spec) {
    float nol = dot(N, L);
    if (nol <= 0.0) return;
    vec3 H = normalize(L + V);
    float noh = max(dot(N, H), 0.0);
    diff += dcol * radiance * nol;
#ifdef SIMPLE_SHADING
    // The same lobe with the visibility term of a smooth surface (1/4) and no Fresnel rise.
    spec += d_ggx(noh, a) * 0.25 * f0 * PI * nol * radiance * spec_k * 2.0;
#else
    float nov = max(dot(N, V), 1e-4);
    float voh = max(dot(V, H), 0.0);
    vec3 F = f0 + (1.0 - f0) * pow5(1.0 - voh);
    spec += d_ggx(noh, a) * v_smith(nov, nol, a) * F * PI * nol * radiance * spec_k * 2.0;
#endif
}

vec3 env_reflection(vec3 wp, vec3 R, float rough) {
#ifndef PROBE
#ifdef SIMPLE_SHADING
    // The sky's gradient with its curve as an exponential and no arc cosine: close enough in
    // a reflection.
    float e = R.y * 0.6366;
    vec3 sky = e >= 0.0 ? mix(u_sky_horizon.rgb, u_sky_top.rgb, 1.0 - exp(-e / max(u_sky_top.w, 0.001)))
                        : mix(u_ground_horizon.rgb, u_ground_bottom.rgb, 1.0 - exp(e * 50.0));
    return mix(sky * u_sky_horizon.w, ambient_light(R), rough * rough) * u_misc.y;
#else
    return mix(sky_color(R), ambient_light(R), rough * rough) * u_misc.y;
#endif
#else
    vec3 dir = R;
    if (u_probe_min.w > 0.5) {
        vec3 a = (u_probe_max.xyz - wp) / R;
        vec3 b = (u_probe_min.xyz - wp) / R;
        vec3 far = max(a, b);
        float t = min(min(far.x, far.y), far.z);
        dir = wp + R * t - u_probe_pos.xyz;
    }
    return textureLod(u_probe, dir, rough * 6.0).rgb * u_probe_max.w;
#endif
}

void main() {
#ifdef KIND_PUDDLE
    if (dot(v_local.xz, v_local.xz) > 1.0) discard;
    if (v_world.x < u_rect.x || v_world.x > u_rect.z || v_world.z < u_rect.y || v_world.z > u_rect.w) discard;
#endif
    vec4 albedo = u_albedo;
#if defined(KIND_TEXT3D)
    vec4 tx = texture(u_tex_albedo, v_uv);
    float at = tx.a * u_albedo.a;
    float ao_ = tx.r * u_outline.x * u_outline_color.a;
    float oa = at + ao_ * (1.0 - at);
    albedo = vec4((u_albedo.rgb * at + u_outline_color.rgb * ao_ * (1.0 - at)) / max(oa, 1e-4), oa);
#elif defined(KIND_PARTICLES)
    vec2 pc = (v_uv - 0.5) * 2.0;
    pc.y = -pc.y;  // -1 at the bottom, 1 at the top
    float pd;
    vec3 pcol = v_color.rgb;
    if (u_tongue.x > 0.5) {
        // A flame's tongue: a round belly low down that narrows to a tip, not a disc. Its
        // belly is the dot's colour and its tip burns redder, so each tongue shows the
        // ramp from core to tip.
        float h = clamp((pc.y + 1.0) * 0.5, 0.0, 1.0);
        float width = mix(1.0, 0.16, pow(h, 0.9));
        vec2 q = vec2(pc.x / width, pc.y < -0.35 ? (pc.y + 0.35) / 0.65 : (pc.y + 0.35) / 1.35);
        pd = dot(q, q);
        pcol *= mix(vec3(1.0), vec3(1.0, 0.42, 0.2), smoothstep(0.3, 0.95, h));
    } else {
        pd = dot(pc, pc);
    }
    if (pd > 1.0) discard;
    albedo = vec4(pcol, v_color.a * (1.0 - pd) * (1.0 - pd));
#elif defined(KIND_GRASS)
    albedo = vec4(v_color.rgb, 1.0);
#ifdef HAS_ALBEDO_TEX
    if (u_shape.w > 0.5) {
        vec4 ct = texture(u_tex_albedo, v_uv);
#ifdef ALBEDO_SRGB
        ct.rgb = decode_srgb(ct.rgb);
#endif
        albedo *= ct;
        if (albedo.a < 0.5) discard;
    }
#endif
#else
#ifdef HAS_ALBEDO_TEX
    vec4 t = texture(u_tex_albedo, v_uv);
#ifdef ALBEDO_SRGB
    t.rgb = decode_srgb(t.rgb);
#endif
    albedo *= t;
#endif
    if ((u_flags & 16) != 0) albedo *= v_color;
#endif
#ifdef ALPHA_SCISSOR
    if (albedo.a < u_pbr.z) discard;
#endif
#ifdef DEPTH_ONLY
    o_color = vec4(1.0);
    return;
#else
    vec3 N = normalize(v_normal);
    if (!gl_FrontFacing) N = -N;
#ifdef HAS_NORMAL_TEX
    {
        vec3 T = v_tangent.xyz - N * dot(N, v_tangent.xyz);
        vec3 Bt;
        if (dot(T, T) > 0.01) {
            T = normalize(T);
            Bt = cross(N, T) * v_tangent.w;
        } else {
            // No usable tangent (a mesh without them): the frame from the screen derivatives
            // of the position and the texture coordinate.
            vec3 dp1 = dFdx(v_world), dp2 = dFdy(v_world);
            vec2 du1 = dFdx(v_uv), du2 = dFdy(v_uv);
            vec3 r1 = cross(dp2, N), r2 = cross(N, dp1);
            T = r1 * du1.x + r2 * du2.x;
            Bt = -(r1 * du1.y + r2 * du2.y);
            float k = inversesqrt(max(max(dot(T, T), dot(Bt, Bt)), 1e-12));
            T *= k;
            Bt *= k;
        }
        vec3 tn = texture(u_tex_normal, v_uv).xyz * 2.0 - 1.0;
        N = normalize(T * tn.x + Bt * tn.y + N * tn.z);
    }
#endif
    float rough = u_pbr.x, metal = u_pbr.y, occl = 1.0;
#ifdef HAS_ORM_TEX
    vec3 orm = texture(u_tex_orm, v_uv).rgb;
    occl = orm.r;
    rough *= orm.g;
    metal *= orm.b;
#endif
    float spec_level = u_pbr.w;
#ifdef KIND_PUDDLE
    spec_level = u_specular.x > 0.0 ? u_specular.x : spec_level;
    {
        // A faint ripple in the surface, a soft and wavering edge, and a darker wet rim
        // where the water is thin, so the puddle reads as water and not as varnish.
        float t = u_cam_pos.w;
        vec2 w = v_world.xz;
        vec2 slope = vec2(sin(w.x * 9.0 + t * 1.7) + 0.6 * sin((w.x + w.y) * 13.0 - t * 2.3),
                          sin(w.y * 8.0 - t * 1.3) + 0.6 * sin((w.x - w.y) * 11.0 + t * 1.9));
        N = normalize(N + vec3(slope.x, 0.0, slope.y) * 0.025);
        float r = length(v_local.xz) + 0.035 * sin(atan(v_local.z, v_local.x) * 7.0 + w.x * 3.0);
        float rim = smoothstep(0.72, 0.95, r);
        albedo.rgb *= mix(1.0, 0.55, rim);
        albedo.a = mix(albedo.a, min(1.0, albedo.a * 1.35), rim) * (1.0 - smoothstep(0.93, 1.0, r));
    }
#endif
#ifdef KIND_GRASS
    rough = 0.82;
    metal = 0.0;
#endif
    vec3 color;
    vec3 emission = u_emission.rgb;
#ifdef KIND_GRASS
    emission = albedo.rgb * v_extra.x;
#endif
    vec3 V = normalize(u_cam_pos.xyz - v_world);
#ifdef UNSHADED
    color = albedo.rgb + emission;
#else
    {
        float a = max(rough * rough, 0.002);
        vec3 f0 = mix(vec3(0.16 * spec_level * spec_level), albedo.rgb, metal);
        vec3 dcol = albedo.rgb * (1.0 - metal);
        vec3 diff = vec3(0.0), spec = vec3(0.0);
        if (u_sun_dir.w > 0.5) {
#ifdef SUN_SHADOW
            float sh = sun_shadow(v_world, N, v_depth);
#else
            float sh = 1.0;
#endif
            add_light(u_sun_dir.xyz, u_sun_color.rgb * sh, u_sun_color.w, N, V, dcol, f0, a, diff, spec);
        }
#ifdef LAMPS
        // Only draws that lamps reach have the loop, and it tests its count at the end: a
        // software rasteriser runs a loop's body once more, masked, for a test at the top.
        int i = 0;
        do {
            int li = u_lights[i];
            vec4 pr = l_pos_range[li];
            vec3 Lv = pr.xyz - v_world;
            float d2 = dot(Lv, Lv);
            // Out of reach, or behind the surface: nothing to add.
            if (d2 >= pr.w * pr.w || dot(Lv, N) <= 0.0) continue;
            float d = sqrt(d2);
            vec3 L = Lv / max(d, 1e-4);
            float nd = d / pr.w;
            nd *= nd;
            nd *= nd;
            float win = max(1.0 - nd, 0.0);
            vec4 lp = l_params[li];
            // A source of radius r: the falloff of d^2 + r^2 stays finite next to the bulb.
            float dd2 = lp.z > 0.0 ? d2 + lp.z * lp.z : max(d2, 0.0025);
            // The usual inverse square without a power function; other falloffs and spot
            // cones only in the programs of draws that such lamps reach.
#ifdef LAMPS_FULL
            float fall = lp.x == 2.0 ? 1.0 / dd2 : pow(dd2, -0.5 * lp.x);
#else
            float fall = 1.0 / dd2;
#endif
            float att = win * win * fall;
            // Above the source only the upward share arrives (shades, ceiling domes).
            att *= mix(1.0, lp.w, smoothstep(-0.1, 0.45, -L.y));
#ifdef LAMPS_FULL
            vec4 dc = l_dir_cos[li];
            if (dc.w > -1.5) {
                float cs = dot(-L, dc.xyz);
                if (cs <= dc.w) continue;
                att *= pow(clamp((cs - dc.w) / max(1.0 - dc.w, 1e-4), 0.0, 1.0), l_params[li].y);
            }
#endif
#ifdef SIMPLE_SHADING
            // Lamps light the surface without a highlight of their own.
            diff += dcol * l_color[li].rgb * (att * max(dot(N, L), 0.0));
#else
            add_light(L, l_color[li].rgb * att, l_color[li].w, N, V, dcol, f0, a, diff, spec);
#endif
        } while (++i < u_nlights);
#endif
        float ao = occl;
#ifdef SSAO
        if ((u_flags & 128) == 0) ao *= texture(u_ao, gl_FragCoord.xy * u_screen.zw).r;
#endif
        vec3 amb = ambient_light(N);
        diff += dcol * amb * ao;
        float nov = max(dot(N, V), 1e-4);
        vec3 fr = f0 + (max(vec3(1.0 - rough), f0) - f0) * pow5(1.0 - nov);
        spec += env_reflection(v_world, reflect(-V, N), rough) * fr * ao * (spec_level * 2.0);
        if ((u_flags & 128) != 0) {
            // Premultiplied: reflections stay on clear glass.
            color = diff * albedo.a + spec + emission;
        } else {
            color = diff + spec + emission;
        }
    }
#endif
#ifdef UNSHADED
    if ((u_flags & 128) != 0) color *= albedo.a;
#endif
    float alpha = (u_flags & 128) != 0 ? albedo.a : 1.0;
#ifdef FOG
    {
        float dist = length(v_world - u_cam_pos.xyz);
        float f = 1.0 - exp(-u_fog.w * dist);
        vec3 fc = u_fog.rgb;
        if (u_fog2.x > 0.0 && u_sun_dir.w > 0.5) {
            float g = max(dot(-V, u_sun_dir.xyz), 0.0);
            g *= g;
            g *= g;
            fc = mix(fc, u_sun_color.rgb, g * g * u_fog2.x);
        }
        if ((u_flags & 512) != 0) color *= 1.0 - f;
        else color = mix(color, fc * ((u_flags & 128) != 0 ? alpha : 1.0), f);
    }
#endif
#ifdef TONE_OUT
    // Blended over an already toned picture: the premultiplied colour is toned unpremultiplied.
    // Additive surfaces keep a view on the HDR path.
    // One call of the curve: both sides of the branch would run it.
    bool premul = (u_flags & 128) != 0;
    vec3 toned = tone_out(premul ? color / max(alpha, 1e-6) : color);
    o_color = premul ? (alpha > 0.0 ? vec4(toned * alpha, alpha) : vec4(0.0)) : vec4(toned, alpha);
#else
    if ((u_flags & 512) != 0) {
        o_color = vec4(color * alpha, 0.0);
    } else {
        o_color = vec4(color, alpha);
    }
#endif
#endif
}
)";

// Three vertices without any buffer make one triangle: ids 0, 1 and 2 give p = (0,0), (2,0) and
// (0,2), so the positions are (-1,-1), (3,-1) and (-1,3). Clipping leaves exactly the screen, with
// v_uv running from 0 to 1 across it and no diagonal seam as two triangles would have. The draw
// has to be three vertices starting at id 0. Depth is 1, the far plane, so with a depth test on,
// GL_LESS would reject the pass even against a buffer cleared to 1.
const char* FULLSCREEN_VS = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The view ray from the near to the far plane is an affine function of the screen position
// for both projections, so the corners' rays interpolate exactly and a pixel only
// normalises its own.
const char* SKY_VS = R"(
out vec3 v_ray;
uniform mat4 u_inv_vp;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 a = u_inv_vp * vec4(p, -1.0, 1.0);
    vec4 b = u_inv_vp * vec4(p, 1.0, 1.0);
    v_ray = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// v_ray reaches from the near to the far plane, so its length serves as the fog distance and only
// the copy d may be normalised. With density 0.001 and a ray of 1000 units, the exponential gives
// 1 - exp(-1), about 0.63. The sun disk is added before the fog, which therefore dims it as well.
// The disk is a test on the cosine to the sun: a smaller u_ground_horizon.w makes it larger, and
// the 0.00002 on either side softens its rim. It needs both its own switch and a sun in the frame.
// Toning comes last, since fog must mix linear colours.
const char* SKY_FS = R"(
in vec3 v_ray;
out vec4 o_color;
void main() {
    vec3 d = normalize(v_ray);
    vec3 c = sky_color(d);
    if (u_ground_bottom.w > 0.5 && u_sun_dir.w > 0.5) {
        float cs = dot(d, u_sun_dir.xyz);
        float disk = smoothstep(u_ground_horizon.w - 0.00002, u_ground_horizon.w + 0.00002, cs);
        c += u_sun_color.rgb * disk * 8.0;
    }
    if (u_fog.w > 0.0) {
        // Below the horizon the sky stands for ground beyond the far plane: at least as deep
        // in the fog as the far plane itself, so the land's edge never shows as a band.
        float beyond = (1.0 - exp(-u_fog.w * length(v_ray))) * smoothstep(0.0, -0.02, d.y);
        c = mix(c, u_fog.rgb, max(u_fog2.y, beyond));
    }
#ifdef TONE_OUT
    c = tone_out(c);
#endif
    o_color = vec4(c, 1.0);
}
)";

// FXAA's edge test on the luminance of a pixel and of its four diagonal neighbours: false
// on flat ground, else the blend direction (scaled by the source texel t) and the range the
// blend must stay in.
const char* FXAA_EDGE = R"(
bool fxaa_edge(float lm, float lnw, float lne, float lsw, float lse, vec2 t, out vec2 dir,
               out float lmin, out float lmax) {
    lmin = min(lm, min(min(lnw, lne), min(lsw, lse)));
    lmax = max(lm, max(max(lnw, lne), max(lsw, lse)));
    dir = vec2(0.0);
    if (lmax - lmin < max(0.0312, lmax * 0.125)) return false;
    dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    float rcp_min = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcp_min, vec2(-8.0), vec2(8.0)) * t;
    return true;
}
)";

// The tone map; with FXAA defined the anti-aliasing runs in the same pass, on taps of the
// HDR picture: the edge test reads the tone-mapped luminance of each tap, and pixels on an
// edge tone-map the taps they blend.
const char* TONEMAP_FS = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_hdr;
uniform sampler2D u_bloom;
uniform vec4 u_params;  // exposure, mode (as TONE_MODE), bloom intensity, white
uniform vec4 u_texel;   // FXAA: 1/w, 1/h of the source
vec3 aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 encode_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
// The curve (TONE_MODE: 0 linear, 1 reinhard, 2 aces) is compiled in: a software rasteriser
// would run every side of a branch on it.
vec3 tone(vec3 c) {
    c *= u_params.x;
#if TONE_MODE == 2
    c = aces(c);
#elif TONE_MODE == 1
    c = c * (1.0 + c / (u_params.w * u_params.w)) / (1.0 + c);
#endif
    return c;
}
#ifdef FXAA
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// The tone curve on the luminance alone, a square root for the sRGB step: near enough to
// find the edges.
float edge_luma(vec3 hdr) {
    float l = luma(hdr) * u_params.x;
#if TONE_MODE == 2
    l = (l * (2.51 * l + 0.03)) / (l * (2.43 * l + 0.59) + 0.14);
#elif TONE_MODE == 1
    l = l * (1.0 + l / (u_params.w * u_params.w)) / (1.0 + l);
#endif
    return sqrt(clamp(l, 0.0, 1.0));
}
vec3 toned(vec2 uv, vec3 glow) { return tone(texture(u_hdr, uv).rgb + glow); }
#endif
#ifdef FXAA
vec3 at(ivec2 p, ivec2 hi) { return texelFetch(u_hdr, clamp(p, ivec2(0), hi), 0).rgb; }
#endif
void main() {
#ifdef FXAA
    // The pass is the size of its source: its pixel and the four diagonal ones are texels.
    ivec2 p = ivec2(gl_FragCoord.xy), hi = textureSize(u_hdr, 0) - 1;
    vec4 h = texelFetch(u_hdr, p, 0);
#else
    vec4 h = texture(u_hdr, v_uv);
#endif
    vec3 glow = u_params.z > 0.0 ? texture(u_bloom, v_uv).rgb * u_params.z : vec3(0.0);
    vec3 c = tone(h.rgb + glow);
    float alpha = clamp(h.a, 0.0, 1.0);
    // Premultiplied in the HDR target; straight alpha out for transparent viewports.
    if (alpha > 0.0 && alpha < 1.0) c /= alpha;
#ifdef FXAA
    vec2 t = u_texel.xy;
    float lnw = edge_luma(at(p + ivec2(-1, -1), hi));
    float lne = edge_luma(at(p + ivec2(1, -1), hi));
    float lsw = edge_luma(at(p + ivec2(-1, 1), hi));
    float lse = edge_luma(at(p + ivec2(1, 1), hi));
    float lm = edge_luma(h.rgb);
    float lmin, lmax;
    vec2 dir;
    if (fxaa_edge(lm, lnw, lne, lsw, lse, t, dir, lmin, lmax)) {
        // The taps are blended tone-mapped (the glow is smooth: the pixel's own serves); the
        // blend's luminance is put on the edge test's scale.
        vec3 a = 0.5 * (toned(v_uv + dir * (1.0 / 3.0 - 0.5), glow) + toned(v_uv + dir * (2.0 / 3.0 - 0.5), glow));
        vec3 b = a * 0.5 + 0.25 * (toned(v_uv - dir * 0.5, glow) + toned(v_uv + dir * 0.5, glow));
        float lb = sqrt(clamp(luma(b), 0.0, 1.0));
        c = (lb < lmin || lb > lmax) ? a : b;
    }
#endif
    // sRGB-encoded once: a software rasteriser runs the branch for every pixel.
    o_color = vec4(encode_srgb(c), alpha);
}
)";

// The five taps weigh 4 * 0.125 + 0.5 = 1, so the filter itself keeps the brightness. Only the
// first pass, marked by u_params.w, cuts at the threshold, and it caps colours at 64 beforehand so
// that one extreme pixel cannot flood the bloom. The cut has a soft knee: with threshold 1, a
// brightness of 0.5 gives nothing, 1 gives about 0.125 and 2 gives 1, the plain excess. One weight
// scales all three channels, which keeps the hue, and the small constants avoid a division by zero
// for black pixels and for a zero threshold.
const char* BLOOM_DOWN_FS = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_src;
uniform vec4 u_params;  // texel x, y of the source; threshold; first pass (1)
vec3 prefilter(vec3 c) {
    float br = max(c.r, max(c.g, c.b));
    float knee = u_params.z * 0.5;
    float soft = clamp(br - u_params.z + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-4);
    float w = max(soft, br - u_params.z) / max(br, 1e-4);
    return c * w;
}
void main() {
    vec2 t = u_params.xy;
    vec3 a = texture(u_src, v_uv + t * vec2(-1.0, -1.0)).rgb;
    vec3 b = texture(u_src, v_uv + t * vec2(1.0, -1.0)).rgb;
    vec3 c = texture(u_src, v_uv + t * vec2(-1.0, 1.0)).rgb;
    vec3 d = texture(u_src, v_uv + t * vec2(1.0, 1.0)).rgb;
    vec3 e = texture(u_src, v_uv).rgb;
    vec3 s = (a + b + c + d) * 0.125 + e * 0.5;
    if (u_params.w > 0.5) s = prefilter(min(s, vec3(64.0)));
    o_color = vec4(s, 1.0);
}
)";

// A 3 x 3 tent filter: the centre counts 4, the four sides 2 each and the four corners 1 each, 16
// in all. Dividing by 16 means that a flat picture comes out at exactly its own value times
// u_params.z, so the weight alone sets how strong this level is. The offsets are texels of the
// source, not of the target; with the target's smaller texels the taps would crowd together and
// the blocks of the enlarged picture would show. Alpha is written as 1 and carries nothing from
// the source.
const char* BLOOM_UP_FS = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_src;
uniform vec4 u_params;  // texel x, y of the source; weight
void main() {
    vec2 t = u_params.xy;
    vec3 s = texture(u_src, v_uv).rgb * 4.0;
    s += (texture(u_src, v_uv + vec2(t.x, 0)).rgb + texture(u_src, v_uv - vec2(t.x, 0)).rgb +
          texture(u_src, v_uv + vec2(0, t.y)).rgb + texture(u_src, v_uv - vec2(0, t.y)).rgb) * 2.0;
    s += texture(u_src, v_uv + t).rgb + texture(u_src, v_uv - t).rgb +
         texture(u_src, v_uv + vec2(t.x, -t.y)).rgb + texture(u_src, v_uv + vec2(-t.x, t.y)).rgb;
    o_color = vec4(s / 16.0 * u_params.z, 1.0);
}
)";

// Works in view space, where z is negative ahead, so a larger z is nearer. view_pos undoes the
// projection, and u_inv_proj and u_proj_m must belong to the camera that drew u_depth. The normal
// uses the shorter step on each axis, since the longer one may cross a silhouette. A sample counts
// as hidden only if the stored surface is nearer by 0.02 + 0.004 * |z|, 0.06 at 10 units, which
// keeps flat walls from darkening themselves. Surfaces farther off in depth than the radius count
// less: half at twice the radius. u_params.y is an exponent.
const char* SSAO_FS = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_depth;
uniform mat4 u_inv_proj;
uniform mat4 u_proj_m;
uniform vec4 u_params;  // radius, intensity, texel x, y
vec3 view_pos(vec2 uv) {
    float z = texture(u_depth, uv).r;
    vec4 p = u_inv_proj * vec4(uv * 2.0 - 1.0, z * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}
void main() {
    float zc = texture(u_depth, v_uv).r;
    if (zc >= 1.0) { o_color = vec4(1.0); return; }
    vec3 p = view_pos(v_uv);
    vec3 px = view_pos(v_uv + vec2(u_params.z, 0.0)) - p;
    vec3 py = view_pos(v_uv + vec2(0.0, u_params.w)) - p;
    vec3 nx = p - view_pos(v_uv - vec2(u_params.z, 0.0));
    vec3 ny = p - view_pos(v_uv - vec2(0.0, u_params.w));
    if (dot(nx, nx) < dot(px, px)) px = nx;
    if (dot(ny, ny) < dot(py, py)) py = ny;
    vec3 n = normalize(cross(px, py));
    // The kernel turns by a 4 x 4 dither of sixteen angles: the 4 x 4 blur after this pass
    // averages each block over all of them, so flat walls come out even, without the bands
    // and blotches a per-pixel random angle leaves.
    ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
    const int DITHER[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    float rot = (float(DITHER[cell.y * 4 + cell.x]) + 0.5) / 16.0 * 6.2831;
    vec3 r = normalize(vec3(cos(rot), sin(rot), 0.3));
    vec3 t = normalize(r - n * dot(r, n));
    vec3 b = cross(n, t);
    float occ = 0.0;
    const int N = 10;
    for (int i = 0; i < N; ++i) {
        float fi = float(i) + 0.5;
        float a = fi * 2.39996;
        // Kept off the tangent plane: grazing samples only find the surface itself.
        float rr = 0.85 * sqrt(fi / float(N));
        float h = sqrt(max(1.0 - rr * rr, 0.0));
        vec3 k = t * (cos(a) * rr) + b * (sin(a) * rr) + n * h;
        float scale = mix(0.2, 1.0, fi / float(N));
        vec3 s = p + k * u_params.x * scale;
        vec4 q = u_proj_m * vec4(s, 1.0);
        vec2 uv = q.xy / q.w * 0.5 + 0.5;
        float sz = view_pos(uv).z;
        float range = smoothstep(0.0, 1.0, u_params.x / max(abs(p.z - sz), 1e-4));
        occ += (sz >= s.z + 0.02 + 0.004 * abs(p.z) ? 1.0 : 0.0) * range;
    }
    float ao = 1.0 - occ / float(N);
    o_color = vec4(vec3(pow(clamp(ao, 0.0, 1.0), u_params.y)), 1.0);
}
)";

// Averages sixteen equally weighted taps. The loops run from -2 to 1, and the added 0.5 turns that
// into offsets of -1.5, -0.5, 0.5 and 1.5 texels, even on both sides of the pixel; without it the
// result would shift by half a texel. The four steps per axis match the 4 x 4 dither in SSAO_FS,
// so the size of one cannot change without the other or the dither pattern stays visible. Only red
// is read, and the average is written to all three colour channels.
const char* BLUR_FS = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_src;
uniform vec4 u_params;  // texel x, y
void main() {
    float s = 0.0;
    for (int y = -2; y < 2; ++y)
        for (int x = -2; x < 2; ++x) s += texture(u_src, v_uv + (vec2(x, y) + 0.5) * u_params.xy).r;
    o_color = vec4(vec3(s / 16.0), 1.0);
}
)";

// Edge-adaptive spatial upsampling: a 12-tap Lanczos-like filter whose kernel is stretched
// along the local edge direction, then clamped to the 2x2 neighbourhood. The contrast-adaptive
// sharpening runs in the same pass: its lobe, limited so it never rings, is taken over the
// four neighbours of the source texel nearest the output pixel, which the filter has read.
const char* EASU_FS = R"(
out vec4 o_color;
uniform sampler2D u_src;
uniform vec4 u_params;  // input w, h; output w, h
uniform vec4 u_sharp;   // x: sharpness (2^-stops), 0: none
vec3 tap_c(ivec2 p) {
    ivec2 s = textureSize(u_src, 0);
    return texelFetch(u_src, clamp(p, ivec2(0), s - 1), 0).rgb;
}
float lum(vec3 c) { return c.g + 0.5 * (c.r + c.b); }
void easu_set(inout vec2 dir, inout float len, float w, float la, float lb, float lc, float ld, float le) {
    float dc = ld - lc, cb = lc - lb;
    float lenx = max(abs(dc), abs(cb));
    lenx = lenx > 0.0 ? 1.0 / lenx : 0.0;
    float dirx = ld - lb;
    dir.x += dirx * w;
    lenx = clamp(abs(dirx) * lenx, 0.0, 1.0);
    lenx *= lenx;
    len += lenx * w;
    float ec = le - lc, ca = lc - la;
    float leny = max(abs(ec), abs(ca));
    leny = leny > 0.0 ? 1.0 / leny : 0.0;
    float diry = le - la;
    dir.y += diry * w;
    leny = clamp(abs(diry) * leny, 0.0, 1.0);
    leny *= leny;
    len += leny * w;
}
void easu_tap(inout vec3 ac, inout float aw, vec2 off, vec2 dir, vec2 len2, float lob, float clp, vec3 c) {
    vec2 v = vec2(off.x * dir.x + off.y * dir.y, off.x * -dir.y + off.y * dir.x) * len2;
    float d2 = min(v.x * v.x + v.y * v.y, clp);
    float wb = 0.4 * d2 - 1.0;
    float wa = lob * d2 - 1.0;
    wb *= wb;
    wa *= wa;
    wb = 1.5625 * wb - 0.5625;
    float w = wb * wa;
    ac += c * w;
    aw += w;
}
void main() {
    vec2 scale = u_params.xy / u_params.zw;
    vec2 pp = gl_FragCoord.xy * scale - 0.5;
    vec2 fp = floor(pp);
    pp -= fp;
    ivec2 ip = ivec2(fp);
    vec3 b = tap_c(ip + ivec2(0, -1)), c = tap_c(ip + ivec2(1, -1));
    vec3 e = tap_c(ip + ivec2(-1, 0)), f = tap_c(ip), g = tap_c(ip + ivec2(1, 0)), h = tap_c(ip + ivec2(2, 0));
    vec3 i = tap_c(ip + ivec2(-1, 1)), j = tap_c(ip + ivec2(0, 1)), k = tap_c(ip + ivec2(1, 1)), l = tap_c(ip + ivec2(2, 1));
    vec3 n = tap_c(ip + ivec2(0, 2)), o = tap_c(ip + ivec2(1, 2));
    float lb = lum(b), lc = lum(c), le = lum(e), lf = lum(f), lg = lum(g), lh = lum(h);
    float li = lum(i), lj = lum(j), lk = lum(k), ll = lum(l), ln = lum(n), lo = lum(o);
    vec2 dir = vec2(0.0);
    float len = 0.0;
    easu_set(dir, len, (1.0 - pp.x) * (1.0 - pp.y), lb, le, lf, lg, lj);
    easu_set(dir, len, pp.x * (1.0 - pp.y), lc, lf, lg, lh, lk);
    easu_set(dir, len, (1.0 - pp.x) * pp.y, lf, li, lj, lk, ln);
    easu_set(dir, len, pp.x * pp.y, lg, lj, lk, ll, lo);
    float dr = dot(dir, dir);
    bool zro = dr < 1.0 / 32768.0;
    dir = zro ? vec2(1.0, 0.0) : dir * inversesqrt(dr);
    len = len * 0.5;
    len *= len;
    float stretch = dot(dir, dir) / max(abs(dir.x), abs(dir.y));
    vec2 len2 = vec2(1.0 + (stretch - 1.0) * len, 1.0 - 0.5 * len);
    float lob = 0.5 + (0.25 - 0.04 - 0.5) * len;
    float clp = 1.0 / lob;
    vec3 ac = vec3(0.0);
    float aw = 0.0;
    easu_tap(ac, aw, vec2(0, -1) - pp, dir, len2, lob, clp, b);
    easu_tap(ac, aw, vec2(1, -1) - pp, dir, len2, lob, clp, c);
    easu_tap(ac, aw, vec2(-1, 0) - pp, dir, len2, lob, clp, e);
    easu_tap(ac, aw, vec2(0, 0) - pp, dir, len2, lob, clp, f);
    easu_tap(ac, aw, vec2(1, 0) - pp, dir, len2, lob, clp, g);
    easu_tap(ac, aw, vec2(2, 0) - pp, dir, len2, lob, clp, h);
    easu_tap(ac, aw, vec2(-1, 1) - pp, dir, len2, lob, clp, i);
    easu_tap(ac, aw, vec2(0, 1) - pp, dir, len2, lob, clp, j);
    easu_tap(ac, aw, vec2(1, 1) - pp, dir, len2, lob, clp, k);
    easu_tap(ac, aw, vec2(2, 1) - pp, dir, len2, lob, clp, l);
    easu_tap(ac, aw, vec2(0, 2) - pp, dir, len2, lob, clp, n);
    easu_tap(ac, aw, vec2(1, 2) - pp, dir, len2, lob, clp, o);
    vec3 mn = min(min(f, g), min(j, k)), mx = max(max(f, g), max(j, k));
    vec3 col = clamp(ac / max(aw, 1e-5), mn, mx);
    if (u_sharp.x > 0.0) {
        bool rx = pp.x >= 0.5, ry = pp.y >= 0.5;
        vec3 nb = ry ? (rx ? g : f) : (rx ? c : b);
        vec3 nd = ry ? (rx ? j : i) : (rx ? f : e);
        vec3 nf = ry ? (rx ? l : k) : (rx ? h : g);
        vec3 nh = ry ? (rx ? o : n) : (rx ? k : j);
        vec3 mn4 = min(min(nb, nd), min(nf, nh));
        vec3 mx4 = max(max(nb, nd), max(nf, nh));
        vec3 hit_min = mn4 / (4.0 * mx4 + 1e-5);
        vec3 hit_max = (1.0 - mx4) / (4.0 * mn4 - 4.0 - 1e-5);
        vec3 lobe3 = max(-hit_min, hit_max);
        float lobe = max(-0.1875, min(max(lobe3.r, max(lobe3.g, lobe3.b)), 0.0)) * u_sharp.x;
        col = clamp((lobe * (nb + nd + nf + nh) + col) / (4.0 * lobe + 1.0), 0.0, 1.0);
    }
    o_color = vec4(col, 1.0);
}
)";

// FXAA on the encoded picture a scene drew tone-mapped: the luminance of the taps as they are,
// the blend in the encoded values.
const char* FXAA_FS = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_src;
uniform vec4 u_texel;  // 1/w, 1/h of the source
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 at(ivec2 p, ivec2 hi) { return texelFetch(u_src, clamp(p, ivec2(0), hi), 0).rgb; }
void main() {
    // The pass is the size of its source: its pixel and the four diagonal ones are texels.
    ivec2 p = ivec2(gl_FragCoord.xy), hi = textureSize(u_src, 0) - 1;
    vec4 m = texelFetch(u_src, p, 0);
    vec2 t = u_texel.xy;
    float lnw = luma(at(p + ivec2(-1, -1), hi));
    float lne = luma(at(p + ivec2(1, -1), hi));
    float lsw = luma(at(p + ivec2(-1, 1), hi));
    float lse = luma(at(p + ivec2(1, 1), hi));
    float lm = luma(m.rgb);
    vec3 o = m.rgb;
    float lmin, lmax;
    vec2 dir;
    if (fxaa_edge(lm, lnw, lne, lsw, lse, t, dir, lmin, lmax)) {
        vec3 a = 0.5 * (texture(u_src, v_uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                        texture(u_src, v_uv + dir * (2.0 / 3.0 - 0.5)).rgb);
        vec3 b = a * 0.5 + 0.25 * (texture(u_src, v_uv - dir * 0.5).rgb +
                                   texture(u_src, v_uv + dir * 0.5).rgb);
        float lb = luma(b);
        o = (lb < lmin || lb > lmax) ? a : b;
    }
    o_color = vec4(o, m.a);
}
)";

// Copies the texture with its alpha and applies no curve or encoding, so the values arrive as they
// were stored. When source and target differ in size, the filter set on the texture decides how it
// is scaled. It needs a vertex shader that writes v_uv, as FULLSCREEN_VS does.
const char* BLIT_FS = R"(
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_src;
void main() { o_color = texture(u_src, v_uv); }
)";

// Positions arrive in the units of u_size with the origin at the top left and y pointing down,
// while clip space has y pointing up, hence the flipped sign on y. For a u_size of 800 x 600,
// (0,0) lands on (-1,1), (200,150) on (-0.5,0.5) and (800,600) on (1,-1). u_size must not be zero
// in either direction. Every vertex gets depth 0, so depth cannot sort overlapping elements and
// the draw order has to. v_pos hands the untransformed position on, so that fragment code can
// measure in the same units as the layout.
const char* UI_VS = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_pos;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_pos = a_pos;
    gl_Position = vec4(a_pos.x / u_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_size.y * 2.0, 0.0, 1.0);
}
)";

// The first part of a UI fragment shader: after it come a definition of shade, such as
// UI_FS_DEFAULT, and a main that writes o_color. With u_text set, tex_color keeps only the
// texture's alpha and makes the colour white, so a texel of (0,0,0,0.5) reads as (1,1,1,0.5) and a
// tint shows its true colour; otherwise the texel passes unchanged. u_params, u_time and u_size
// are there for shade bodies that want them. The linker may drop those a shader never reads; their
// location is then -1, which the glUniform calls ignore.
const char* UI_FS_HEAD = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_pos;
out vec4 o_color;
uniform sampler2D u_tex;
uniform int u_text;
uniform vec4 u_params[2];
uniform float u_time;
uniform vec2 u_size;
vec4 tex_color(vec2 uv) {
    vec4 t = texture(u_tex, uv);
    return u_text != 0 ? vec4(1.0, 1.0, 1.0, t.a) : t;
}
)";

// Multiplies all four channels, so white leaves the texture as it is and a lower alpha fades it.
// For text, a colour of (1,0,0,0.8) over a coverage of 0.5 gives (1,0,0,0.4). The rgb is not
// multiplied by alpha here, which the blend mode has to take into account. A replacement must keep
// the name and the parameters, and has to follow UI_FS_HEAD because it calls tex_color.
const char* UI_FS_DEFAULT = R"(
vec4 shade(vec4 color, vec2 uv) { return color * tex_color(uv); }
)";

}  // namespace engine::render::glsl
