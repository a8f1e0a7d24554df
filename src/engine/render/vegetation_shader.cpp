/*
 * Holds GLSL text that bends a vegetation mesh in the wind and, when switched on, maps its texture
 * coordinates into an atlas cell; u_switches picks the path and u_wind drives it.
 */
#include "engine/render/vegetation_shader.h"

namespace engine::render {

// Grass wins when both sways are on: its bend grows with squared height up to 0.3, so a vertex at
// 0.15 gets a quarter. Tree sway starts above 1.6, but leaf flutter acts at any height.
const char* VEGETATION_DEFS = R"(#define KIND_VEGETATION
uniform vec4 u_switches;  // grass sway, tree sway, leaf flutter, atlas cell
uniform vec4 u_wind;      // time, strength

// A vertex p (normal n) of the mesh moved by the wind; `at` is the instance's world position.
vec3 vegetation_sway(vec3 p, vec3 n, vec3 at) {
    float tau = u_wind.x, k = u_wind.y;
    float ph = 0.37 * at.x + 0.23 * at.z;
    vec3 q = p;
    if (u_switches.x > 0.5) {
        float hh = clamp(p.y / 0.3, 0.0, 1.0);
        hh *= hh;
        float gw = 0.5 * sin(2.1 * tau + 3.0 * ph + p.x) + 0.25 * sin(3.7 * tau + 5.0 * ph);
        q.x += 0.09 * gw * hh * k;
        q.z += 0.05 * cos(1.7 * tau + 4.0 * ph) * hh * k;
    } else if (u_switches.y > 0.5) {
        float hh = max(p.y - 1.6, 0.0);
        float sw = (0.6 * sin(0.9 * tau + ph) + 0.25 * sin(1.7 * tau + 1.3 * ph)) * 0.012 * hh * k;
        q.x += sw;
        q.z += 0.55 * sw;
        if (u_switches.z > 0.5)
            q += n * 0.025 * k * sin(7.0 * tau + 4.1 * p.x + 3.3 * p.z + 2.0 * p.y);
    }
    return q;
}

vec2 vegetation_uv(vec2 uv, vec4 cell) {
    return u_switches.w > 0.5 ? cell.xy + uv * cell.zw : uv;
}
)";

}  // namespace engine::render
