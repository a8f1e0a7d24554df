/*
 * Fills a render world with one fixed scene and, separately, a 2D draw list with an overlay. The
 * scene builder applies the quality preset and environment first, then adds lights, meshes, a
 * probe, grass, particles and a label, and ends by making its camera current. Handles of the sun,
 * probe, grass, label and camera go back to the caller with a count of the point lights. Placement
 * uses literals and a fixed random seed; the quality name also switches one grass uniform. The
 * overlay shares no state with the scene and scales with the size it is given.
 */
#include "engine/render/test_scene.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/random.h"
#include "engine/render/grass.h"
#include "engine/render/mesh_builder.h"

namespace engine::render {
namespace {

// Each call allocates a new material, so callers can change the result, as the glass, wall and
// bulb do, without touching other objects.
MaterialRef mat(const std::string& hex, float rough, float metal = 0.0f) {
    auto m = std::make_shared<MaterialDesc>();
    m->albedo = color_from_hex(hex);
    m->roughness = rough;
    m->metallic = metal;
    return m;
}

// Yaw is in radians about y. The rotation acts first, around the object's own origin, and the
// translation then moves it to p.
glm::mat4 at(const glm::vec3& p, float yaw = 0.0f) {
    return glm::rotate(glm::translate(glm::mat4(1.0f), p), yaw, glm::vec3(0, 1, 0));
}

}  // namespace

RenderTestScene build_render_test_scene(RenderWorld& world, const std::string& quality) {
    RenderTestScene out;
    world.set_quality(QualitySettings::preset(quality));

    Environment env;
    env.background = Background::sky;
    env.sky_top = glm::vec3(color_from_hex("#7fa6cf"));
    env.sky_horizon = glm::vec3(color_from_hex("#cfd9e2"));
    env.ground_horizon = glm::vec3(color_from_hex("#cfd9e2"));
    env.ground_bottom = glm::vec3(color_from_hex("#5f584b"));
    env.ambient_color =
        glm::mix(glm::vec3(color_from_hex("#dde5ee")), glm::vec3(color_from_hex("#5f584b")), 0.35f);
    env.ambient_energy = 0.9f;
    env.tonemap = ToneMapper::aces;
    env.exposure = 1.0f;
    env.fog = true;
    env.fog_density = 0.012f;
    env.fog_color = glm::vec3(color_from_hex("#cfd9e2"));
    env.glow = true;
    env.ssao = true;
    world.set_environment(env);

    LightDesc sun;
    sun.type = LightType::directional;
    sun.color = glm::vec3(color_from_hex("#fff1dc"));
    // The product is 1.302.
    sun.energy = 2.1f * 0.62f;
    // Yaw x pitch x roll: 28 degrees about y, then -48 degrees about x.
    sun.transform = glm::rotate(glm::mat4(1.0f), glm::radians(28.0f), glm::vec3(0, 1, 0)) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(-48.0f), glm::vec3(1, 0, 0));
    sun.shadows = true;
    sun.shadow_distance = 80.0f;
    out.sun = world.add_light(sun);

    MeshRef floor = make_mesh(make_plane({60, 60}, 4), mat("#6d685f", 0.95f), "floor");
    world.add_mesh({.mesh = floor});

    // One unit cube serves many objects: it has no material of its own, so each instance supplies
    // one, and the scale in its transform becomes its size.
    MeshRef box = make_mesh(make_box({1, 1, 1}), nullptr, "box");
    // Here p is the centre, s the edge lengths, c the hex colour and yaw is in radians. Each
    // centre height is half the box height, for example 0.75 for 1.5, so the boxes stand on the
    // floor at y 0.
    struct B {
        glm::vec3 p, s;
        const char* c;
        float yaw;
    };
    const B boxes[] = {
        {{-1.5f, 0.5f, 1.0f}, {1, 1, 1}, "#c23b2e", 0.3f},
        {{1.8f, 0.75f, -0.5f}, {1.2f, 1.5f, 1.2f}, "#2f63a8", -0.2f},
        {{0.2f, 0.3f, 3.0f}, {0.6f, 0.6f, 0.6f}, "#e2b52e", 0.8f},
        {{-4.0f, 1.5f, -3.0f}, {2.0f, 3.0f, 2.0f}, "#ecebe6", 0.0f},
    };
    for (const B& b : boxes) {
        // The scale stands on the right so that it stretches the box along its own axes before the
        // yaw. The other order would skew a turned box with unequal sides.
        glm::mat4 xf = glm::scale(at(b.p, b.yaw), b.s);
        world.add_mesh({.mesh = box, .material = mat(b.c, 0.6f), .transform = xf});
    }

    // Glass pane with a red box behind it.
    auto glass = mat("#cfe3ea", 0.04f);
    glass->albedo.a = 0.22f;
    glass->transparency = Transparency::alpha_blend;
    glass->cull = CullMode::none;
    glass->cast_shadow = false;
    world.add_mesh({.mesh = box,
                    .material = glass,
                    .transform = glm::scale(at({3.6f, 1.0f, 2.2f}, -0.4f), {1.6f, 2.0f, 0.04f})});
    world.add_mesh({.mesh = box,
                    .material = mat("#c23b2e", 0.5f),
                    .transform = glm::scale(at({4.3f, 0.4f, 1.2f}), {0.8f, 0.8f, 0.8f})});

    // A shelter with two bulbs and their lights.
    auto wall = mat("#cfc6b4", 0.9f);
    wall->cull = CullMode::none;
    // Back wall, from y 0 to 2.8 and x -4 to 2. The roof then lies on it from y 2.8 to 3.0, and a
    // side wall closes the right at x 1.8 to 2.0. The front at z -1.4 stays open, towards the
    // camera.
    world.add_mesh({.mesh = box,
                    .material = wall,
                    .transform = glm::scale(at({-1.0f, 1.4f, -4.5f}), {6.0f, 2.8f, 0.2f})});
    world.add_mesh({.mesh = box,
                    .material = wall,
                    .transform = glm::scale(at({-1.0f, 2.9f, -3.0f}), {6.0f, 0.2f, 3.2f})});
    world.add_mesh({.mesh = box,
                    .material = wall,
                    .transform = glm::scale(at({1.9f, 1.4f, -3.0f}), {0.2f, 2.8f, 3.2f})});
    auto bulb = mat("#fff4d6", 0.3f);
    bulb->emission = glm::vec3(color_from_hex("#ffd9a0"));
    bulb->emission_energy = 6.0f;
    bulb->cast_shadow = false;
    MeshRef sphere = make_mesh(make_sphere(0.18f, 16, 8), bulb, "bulb");
    for (float x : {-2.2f, 0.6f}) {
        glm::vec3 p(x, 2.35f, -3.3f);
        world.add_mesh({.mesh = sphere, .transform = at(p), .cast_shadow = false});
        LightDesc l;
        l.type = LightType::point;
        // The light hangs 0.2 below the bulb's centre, just outside the sphere of radius 0.18.
        // Keep this offset above the radius if the bulb grows.
        l.transform = at(p - glm::vec3(0, 0.2f, 0));
        l.color = glm::vec3(color_from_hex("#ffd9a0"));
        l.energy = 1.2f;
        l.range = 6.0f;
        l.attenuation = 2.0f;
        world.add_light(l);
        // Counts only the bulbs' lights, so it ends at 2; the spot light below is not included.
        ++out.point_lights;
    }
    LightDesc spot;
    spot.type = LightType::spot;
    // The -90 degree turn about x takes the local -Z axis to straight down.
    spot.transform = glm::translate(glm::mat4(1.0f), glm::vec3(1.8f, 3.0f, 1.5f)) *
                     glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0));
    spot.color = glm::vec3(0.4f, 0.6f, 1.0f);
    spot.energy = 6.0f;
    spot.range = 5.0f;
    spot.spot_angle_deg = 30.0f;
    world.add_light(spot);

    // Pillars into the distance: fog fades them.
    MeshRef pillar = make_mesh(make_cylinder(0.5f, 0.5f, 6.0f, 16), mat("#77736b", 0.9f), "pillar");
    for (int i = 0; i < 6; ++i) {
        // The gaps widen with i: z runs -10, -32.5, -80, -152.5, -250, -372.5. The last pillar is
        // about 380 units from the camera, inside its far distance of 600.
        float z = -10.0f - 25.0f * float(i * i) * 0.5f - float(i) * 10.0f;
        world.add_mesh({.mesh = pillar, .transform = at({6.0f + float(i) * 2.0f, 3.0f, z})});
    }

    // Chrome box inside a reflection probe.
    world.add_mesh({.mesh = box,
                    .material = mat("#d8dde2", 0.08f, 1.0f),
                    .transform = glm::scale(at({-3.2f, 0.45f, 2.4f}, 0.6f), {0.9f, 0.9f, 0.9f})});
    ReflectionProbeDesc probe;
    probe.position = {-3.2f, 1.0f, 2.4f};
    probe.extents = {6.0f, 3.0f, 6.0f};
    probe.interior = false;
    probe.resolution = 64;
    out.probe = world.add_probe(probe);

    // A puddle clipped to its disc and to a rectangle (its right edge is cut straight).
    auto puddle = std::make_shared<MaterialDesc>();
    puddle->shader = "puddle";
    puddle->albedo = {0.36f, 0.53f, 0.62f, 0.55f};
    puddle->roughness = 0.04f;
    puddle->metallic = 0.1f;
    puddle->transparency = Transparency::alpha_blend;
    puddle->cull = CullMode::none;
    puddle->depth_write = false;
    puddle->cast_shadow = false;
    puddle->uniforms["specular"] = {0.8f, 0, 0, 0};
    // The cut at x 3.3 is 0.7 right of the puddle's centre at 2.6, less than its x scale of 1.3,
    // so it crosses the disc.
    puddle->uniforms["rect"] = {-3.0f, 3.0f, 3.3f, 7.0f};
    // The lift of 0.005 keeps the puddle from lying at the same depth as the floor, which would
    // flicker.
    world.add_mesh({.mesh = make_mesh(make_plane({2, 2}), puddle, "puddle"),
                    .transform = glm::scale(at({2.6f, 0.005f, 4.6f}), {1.3f, 1.0f, 1.3f}),
                    .cast_shadow = false});

    // A patch of instanced grass on the left.
    auto mask = std::make_shared<CpuTexture>();
    mask->image = Image::filled(64, 64, {0, 51, 60, 100});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Samples at the texel centre: column 0 is x -19.6875 and column 63 is 19.6875. Lawn
            // therefore covers columns 0 to 28 and rows 29 to 63.
            float wx = -20.0f + 40.0f * (float(x) + 0.5f) / 64.0f;
            float wz = -20.0f + 40.0f * (float(y) + 0.5f) / 64.0f;
            bool lawn = wx < -1.8f && wz > -2.0f;
            mask->image.set_pixel(x, y, {uint8_t(lawn ? 255 : 0), 51, 60, 110});
        }
    // The channels hold data rather than colour, so they must not go through an sRGB conversion.
    mask->srgb = false;
    mask->repeat = false;
    mask->mipmaps = false;
    auto gm = std::make_shared<MaterialDesc>();
    gm->name = "grass";
    gm->shader = "grass";
    gm->cull = CullMode::none;
    gm->cast_shadow = false;
    gm->textures["lawn_mask"] = mask;
    float r_near = 11.0f;
    // Origin and size of the area the mask covers. They repeat the -20 and 40 of the loop above,
    // so change both together.
    gm->uniforms["lawn"] = {-20.0f, -20.0f, 40.0f, 40.0f};
    // The tile is 22 wide, the same span the tuft offsets below are drawn from; both derive from
    // r_near.
    gm->uniforms["tile"] = {2.0f * r_near, 0, 0, 0};
    // Runs from 7.92 to 11.
    gm->uniforms["fade"] = {0.72f * r_near, r_near, 0, 0};
    gm->uniforms["shape"] = {0.06f, 0.16f, 0.016f, 0.0f};
    // The last two values are a unit direction at 0.65 radians, about (0.80, 0.61).
    gm->uniforms["wind"] = {1.0f, 1.0f, std::cos(0.65f), std::sin(0.65f)};
    gm->uniforms["density"] = {1.0f, 0, 0, 0};
    gm->uniforms["wind_simple"] = {quality == "low" ? 1.0f : 0.0f, 0, 0, 0};
    gm->uniforms["root"] = glm::vec4(glm::vec3(color_from_hex("#2c3a18")), 1);
    gm->uniforms["green"] = glm::vec4(glm::vec3(color_from_hex("#5f7a2e")), 1);
    gm->uniforms["olive"] = glm::vec4(glm::vec3(color_from_hex("#86903e")), 1);
    gm->uniforms["dry"] = glm::vec4(glm::vec3(color_from_hex("#b3a052")), 1);
    gm->uniforms["straw"] = glm::vec4(glm::vec3(color_from_hex("#c8b27a")), 1);
    MultiMeshDesc grass;
    grass.mesh = make_grass_tuft_mesh(3, 11);
    grass.material = gm;
    grass.cast_shadow = false;
    // The loop below writes only custom data and no transforms, so the bounds are given by hand,
    // far wider than the tile.
    grass.custom_aabb.min = {-200, -5, -200};
    grass.custom_aabb.max = {200, 25, 200};
    int tufts = 6000;
    out.grass = world.add_multimesh(grass, tufts);
    // The fixed seed repeats the same layout on each run. Adding or reordering draws in the loop
    // changes the tufts that follow.
    Rng rng(31337);
    for (int i = 0; i < tufts; ++i) {
        float px = float(rng.uniform()) * 2.0f * r_near, pz = float(rng.uniform()) * 2.0f * r_near;
        float ang = float(rng.uniform() * 6.28318530718), rnd = float(rng.uniform());
        world.set_instance_custom(out.grass, i, {px, pz, ang, rnd});
    }

    // Particles: a few soft dots of smoke and fire.
    auto pm = std::make_shared<MaterialDesc>();
    pm->shader = "particles";
    pm->unshaded = true;
    pm->transparency = Transparency::alpha_blend;
    pm->depth_write = false;
    pm->cull = CullMode::none;
    pm->cast_shadow = false;
    pm->render_priority = 5;
    MultiMeshDesc smoke;
    smoke.mesh = make_mesh(make_quad({1, 1}), nullptr, "particle");
    smoke.material = pm;
    smoke.cast_shadow = false;
    smoke.custom_aabb.min = glm::vec3(-16384.0f);
    smoke.custom_aabb.max = glm::vec3(16384.0f);
    MultiMeshId parts = world.add_multimesh(smoke, 12);
    for (int i = 0; i < 12; ++i) {
        // Dividing by 11 for 12 particles makes t run from exactly 0 to 1. Along it the height
        // goes from 0.4 to 2.2, the colour from yellow to grey and the first custom value from
        // 0.25 to 0.65.
        float t = float(i) / 11.0f;
        world.set_instance_transform(
            parts, i, at({0.9f + 0.3f * std::sin(float(i) * 1.7f), 0.4f + t * 1.8f, 1.4f}));
        glm::vec3 c =
            glm::mix(glm::vec3(color_from_hex("#ffd27a")), glm::vec3(color_from_hex("#5a5550")), t);
        world.set_instance_color(parts, i, {c, 0.7f});
        world.set_instance_custom(parts, i, {0.25f + 0.4f * t, 0, 0, 0});
    }

    LabelDesc label;
    label.text = "Квартира 12";
    label.font_size = 64.0f;
    label.pixel_size = 0.008f;
    label.color = glm::vec4(glm::vec3(color_from_hex("#f2ecdc")), 1.0f);
    label.outline_size = 4;
    label.outline_color = color_from_hex("#2f5a4e");
    label.transform = at({-0.6f, 3.45f, -1.3f}, 0.7f);
    out.label = world.add_label(label);

    CameraDesc cam;
    // lookAt yields the world-to-view matrix; its inverse is the camera's placement in the world,
    // which the transform holds.
    cam.transform = glm::inverse(glm::lookAt(glm::vec3(6.5f, 3.2f, 7.5f),
                                             glm::vec3(-0.8f, 0.8f, -1.0f), glm::vec3(0, 1, 0)));
    cam.fov_y_deg = 60.0f;
    cam.far = 600.0f;
    out.camera = world.add_camera(cam);
    world.set_current_camera(out.camera);
    return out;
}

// Corners are fractions of size, so the layout keeps its proportions at any resolution.
void build_render_test_overlay(DrawList2D& list, glm::ivec2 size) {
    float w = float(size.x), h = float(size.y);
    list.add_rect({w * 0.02f, h * 0.03f}, {w * 0.3f, h * 0.13f}, {0.95f, 0.92f, 0.85f, 0.85f});
    list.add_rect({w * 0.03f, h * 0.06f}, {w * 0.22f, h * 0.1f}, {0.91f, 0.77f, 0.42f, 1.0f});
    auto swatch = std::make_shared<CpuTexture>();
    swatch->image = Image::filled(8, 8, {255, 255, 255, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2) swatch->image.set_pixel(x, y, {40, 60, 90, 255});
    // Without linear filtering the 8 by 8 checker keeps hard cell edges when enlarged.
    swatch->filter_linear = false;
    swatch->mipmaps = false;
    list.add_rect({w * 0.88f, h * 0.04f}, {w * 0.97f, h * 0.2f}, {1, 1, 1, 1}, swatch);
    // A clipped bar: only the left half shows.
    glm::ivec4 clip{int(w * 0.6f), int(h * 0.9f), int(w * 0.1f), int(h * 0.06f)};
    // The clip holds x, y, width and height, unlike the two corners of the rectangle. At a width
    // of 1000 the bar spans 600 to 800 and the clip 600 to 700.
    list.add_rect({w * 0.6f, h * 0.9f}, {w * 0.8f, h * 0.96f}, {0.76f, 0.23f, 0.18f, 1.0f}, nullptr,
                  {0, 0}, {1, 1}, clip);
}

}  // namespace engine::render
