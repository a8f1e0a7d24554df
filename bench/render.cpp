// Frame time of the renderer at 1280x720 on the machine's GL (llvmpipe in CI):
// a plain 400-cube scene, and a yard of 2000 meshes, 16 point lights, sun shadows and
// 20000 grass tufts at the low and high presets. BENCH_NO_MESHES, BENCH_NO_LIGHTS and
// BENCH_NO_GRASS (environment) leave that part out, to see what each costs.
// Then the generated world of the game folder, seen over the yard and in the hall at every
// preset, with its textures and without them ("flat"), to see what the textures cost.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/render/grass.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/renderer.h"
#include "engine/render/test_scene.h"
#include "engine/render/window.h"
#include "game/core/game.h"
#include "game/core/mats.h"
#include "game/core/settings.h"
#include "game/world/physics_space.h"
#include "game/world/vegetation.h"
#include "game/world/world_loader.h"
#include "game/world/yard_fix.h"

using namespace engine::render;

namespace {

// Times frames drawn from a RenderWorld. A benchmark fills a fresh world with build_cubes,
// build_yard or build_world and hands it to run(), which draws one frame untimed, then times the
// rest and adds the CPU time, draw calls and triangles as counters. The bare GL benchmark goes its
// own way and issues its draw itself in the same context. gl() and world() make their objects on
// first use and keep them for the benchmarks that follow. The worlds are filled before run() first
// asks for gl(), so the builders must not need a GL context.
struct Gl {
    std::unique_ptr<Window> window;
    // Declared after the window, so it is destroyed first, while the window it was created on
    // still exists.
    std::unique_ptr<Renderer> renderer;
};

Gl& gl() {
    static Gl g = [] {
        // The last argument 0 keeps a value already set in the environment. Both variables must be
        // in place before the window is created, as that is when SDL and the GL driver start up.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        Gl r;
        r.window =
            Window::create({.width = 1280, .height = 720, .offscreen = true, .vsync = false});
        // Without a window the renderer stays null, which is what the benchmarks test before they
        // draw.
        if (r.window) r.renderer = Renderer::create(*r.window);
        return r;
    }();
    return g;
}

// Takes four numbers from rng, three for the colour and one for the roughness. The bare GL loop
// draws the same count per cube to keep its colours in step, so a change here must be made there
// too.
MaterialRef colour(engine::Rng& rng) {
    auto m = std::make_shared<MaterialDesc>();
    m->albedo = glm::vec4(float(rng.range(0.2, 0.9)), float(rng.range(0.2, 0.9)),
                          float(rng.range(0.2, 0.9)), 1.0f);
    m->roughness = float(rng.range(0.3, 1.0));
    return m;
}

void add_camera(RenderWorld& w, glm::vec3 eye, glm::vec3 at) {
    // lookAt maps world space to the camera's, so its inverse places the camera in the world. The
    // view must not be straight up or down, since the up vector is fixed to +y.
    w.set_current_camera(w.add_camera(
        {.transform = glm::inverse(glm::lookAt(eye, at, glm::vec3(0, 1, 0))), .fov_y_deg = 70.0f}));
}

void add_sun(RenderWorld& w, bool shadows) {
    LightDesc sun;
    sun.type = LightType::directional;
    sun.energy = 1.3f;
    // Tilts by -48 degrees about x first and then turns by 28 about y. This takes local +z to
    // about (0.31, 0.74, 0.59), nearly the sun direction of the bare GL loop.
    sun.transform = glm::rotate(glm::mat4(1.0f), glm::radians(28.0f), glm::vec3(0, 1, 0)) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(-48.0f), glm::vec3(1, 0, 0));
    sun.shadows = shadows;
    w.add_light(sun);
}

// `like_bare`: the engine's cheapest lit path against the same clear colour as the bare loop.
void build_cubes(RenderWorld& w, bool like_bare = false) {
    // The same seed as in the bare GL loop, so that both draw cubes of the same colours.
    engine::Rng rng(5);
    QualitySettings q;
    q.render_scale = 1.0f;
    q.shadows = q.ssao = q.glow = q.fog = q.fxaa = false;
    q.simple_shading = like_bare;
    w.set_quality(q);
    Environment env;
    env.ambient_color = glm::vec3(0.4f);
    // getenv is tested for being set, so any value counts, an empty one or 0 included. The same
    // goes for the other BENCH_ switches.
    if (like_bare || getenv("BENCH_COLOR_BG")) {
        env.background = Background::color;
        env.background_color = glm::vec3(0.5f, 0.6f, 0.7f);
    }
    w.set_environment(env);
    // One mesh shared by the 400 cubes, while each cube gets a material of its own.
    MeshRef box = make_mesh(make_box({0.8f, 0.8f, 0.8f}));
    for (int i = 0; i < 400; ++i)
        w.add_mesh(
            {.mesh = box,
             .material = colour(rng),
             .transform = glm::translate(
                 glm::mat4(1.0f), glm::vec3(float(i % 20) - 9.5f, 0.4f, -float(i / 20) - 2.0f))});
    w.add_mesh({.mesh = make_mesh(make_plane({60, 60}))});
    add_sun(w, false);
    add_camera(w, {0, 6, 8}, {0, 0, -10});
}

void build_yard(RenderWorld& w, const char* preset) {
    RenderTestScene s = build_render_test_scene(w, preset);  // environment, sun, grass material
    // Copied by value, because the description is needed further down and the original is removed
    // on the next line.
    MultiMeshDesc grass_desc = *w.multimesh(s.grass);
    w.remove_multimesh(s.grass);
    w.remove_probe(s.probe);
    engine::Rng rng(7);
    std::vector<MeshRef> shapes = {make_mesh(make_box({1, 1, 1})),
                                   make_mesh(make_cylinder(0.4f, 0.4f, 1.0f, 12)),
                                   make_mesh(make_sphere(0.5f, 12, 6))};
    std::vector<MaterialRef> mats;
    for (int i = 0; i < 24; ++i) mats.push_back(colour(rng));
    // The lights below go on drawing from the same rng, so leaving the meshes out also moves the
    // lights.
    int nmesh = getenv("BENCH_NO_MESHES") ? 0 : 2000;
    for (int i = 0; i < nmesh; ++i) {
        glm::vec3 p(float(rng.range(-50, 50)), 0.0f, float(rng.range(-60, 10)));
        glm::vec3 sc(float(rng.range(0.3, 2.0)), float(rng.range(0.3, 3.0)),
                     float(rng.range(0.3, 2.0)));
        // The three shapes are one unit high about their centre, so half the scaled height stands
        // them on the ground: a scale of 3 puts the centre at 1.5.
        p.y = sc.y * 0.5f;
        // Applied from the right: scale, then turn, then move. Scaling last would stretch the
        // turned shape and shift its position.
        glm::mat4 xf = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), p),
                                              float(rng.range(0, 6.28)), glm::vec3(0, 1, 0)),
                                  sc);
        // 24 is a multiple of 3, so a material always meets the same shape: material 5 goes with
        // shape 2 alone. That makes 24 pairs of mesh and material, not 72.
        w.add_mesh(
            {.mesh = shapes[size_t(i % 3)], .material = mats[size_t(i % 24)], .transform = xf});
    }
    for (int i = 0; i < (getenv("BENCH_NO_LIGHTS") ? 0 : 16); ++i) {
        LightDesc l;
        l.transform = glm::translate(
            glm::mat4(1.0f), glm::vec3(float(rng.range(-12, 12)), 2.0f, float(rng.range(-20, 4))));
        l.color = glm::vec3(1.0f, 0.85f, 0.6f);
        l.energy = 2.0f;
        l.range = 7.0f;
        l.attenuation = 2.0f;
        w.add_light(l);
    }
    // 20 000 tufts with the grass material of the test scene.
    MultiMeshDesc g = grass_desc;
    // Leaves the whole function, so anything added to the yard after the grass would be missing
    // from a run without grass.
    if (getenv("BENCH_NO_GRASS")) return;
    MultiMeshId grass = w.add_multimesh(g, 20000);
    // A generator of its own, so the tufts stay the same whether or not the meshes and lights are
    // left out.
    engine::Rng gr(31337);
    for (int i = 0; i < 20000; ++i)
        w.set_instance_custom(grass, i,
                              {float(gr.uniform()) * 22.0f, float(gr.uniform()) * 22.0f,
                               float(gr.uniform()) * 6.28f, float(gr.uniform())});
}

// CPU time of every thread of the process, the rasteriser's included: on a loaded machine it
// moves less than the wall time does.
double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Seconds and microseconds to milliseconds: 2 s and 500000 us give 2500.
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void run(benchmark::State& state, RenderWorld& w) {
    Gl& g = gl();
    if (!g.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    // Drawn before the clock and the CPU count start, so that work done just once for a new world
    // stays out of the averages.
    g.renderer->render_frame(w);
    glFinish();
    double cpu0 = process_cpu_ms();
    for (auto _ : state) {
        g.renderer->render_frame(w);
        // Waits until GL has finished the frame. Without it the loop could time little more than
        // the queueing of commands.
        glFinish();
    }
    // Summed over the threads, so this can be higher than the frame's wall time. The draw and
    // triangle counts are those the renderer holds after the last frame.
    state.counters["cpu_ms"] = (process_cpu_ms() - cpu0) / double(state.iterations());
    state.counters["draws"] = g.renderer->stats().draw_calls;
    state.counters["tris"] = g.renderer->stats().triangles;
}

// The yardstick: the same 400 cubes and ground drawn by a bare GL loop straight into the back
// buffer (one program with a sun and ambient term, one buffer, one draw, no post passes).
void BM_bare_gl_400_cubes(benchmark::State& state) {
    // The renderer is not used here; it shows that there is a context to draw in.
    Gl& g = gl();
    if (!g.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    const char* vs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_color;
uniform mat4 u_vp;
out vec3 v_normal;
out vec3 v_color;
void main() {
    v_normal = a_normal;
    v_color = a_color;
    gl_Position = u_vp * vec4(a_pos, 1.0);
})";
    // The 1.3 and 0.4 repeat the sun energy and the ambient colour of build_cubes. The gamma curve
    // is applied here because no later pass would do it.
    const char* fs = R"(#version 330 core
in vec3 v_normal;
in vec3 v_color;
out vec4 o_color;
uniform vec3 u_sun;
void main() {
    float l = max(dot(normalize(v_normal), u_sun), 0.0) * 1.3 + 0.4;
    o_color = vec4(pow(clamp(v_color * l, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
})";
    auto stage = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint prog = glCreateProgram();
    GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    glLinkProgram(prog);
    // The linked program keeps what it needs; a shader still attached is freed along with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    std::vector<float> data;  // position, normal, colour
    // Adds two triangles for the parallelogram at corner o with sides a and b. They wind
    // counter-clockwise seen from the side a x b points to, so the order of a and b decides which
    // side survives back-face culling.
    auto quad = [&](glm::vec3 o, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 n = glm::normalize(glm::cross(a, b));
        for (glm::vec3 p : {o, o + a, o + a + b, o, o + a + b, o + b})
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b});
    };
    engine::Rng rng(5);
    for (int i = 0; i < 400; ++i) {
        glm::vec3 c(float(rng.range(0.2, 0.9)), float(rng.range(0.2, 0.9)),
                    float(rng.range(0.2, 0.9)));
        // Thrown away: it stands for the roughness colour() draws, without which the colours from
        // the second cube on would differ.
        rng.range(0.3, 1.0);
        // The cube's lowest corner, its centre less half the side: cube 0 has its centre at (-9.5,
        // 0.4, -2) and its corner at (-9.9, 0, -2.4).
        glm::vec3 m = glm::vec3(float(i % 20) - 9.5f, 0.4f, -float(i / 20) - 2.0f) - 0.4f;
        const float e = 0.8f;
        quad(m, {0, e, 0}, {e, 0, 0}, c);                       // -z
        quad(m + glm::vec3(0, 0, e), {e, 0, 0}, {0, e, 0}, c);  // +z
        quad(m, {0, 0, e}, {0, e, 0}, c);                       // -x
        quad(m + glm::vec3(e, 0, 0), {0, e, 0}, {0, 0, e}, c);  // +x
        quad(m, {e, 0, 0}, {0, 0, e}, c);                       // -y
        quad(m + glm::vec3(0, e, 0), {0, 0, e}, {e, 0, 0}, c);  // +y
    }
    quad({-30, 0, -30}, {0, 0, 60}, {60, 0, 0}, glm::vec3(0.8f));
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // Nine floats a vertex make a stride of 36 bytes, with position at 0, normal at 12 and colour
    // at 24.
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                              reinterpret_cast<void*>(size_t(a) * 3 * sizeof(float)));
    }
    // The same field of view, eye and target as the camera of build_cubes, so both show the same
    // picture area.
    glm::mat4 vp = glm::perspective(glm::radians(70.0f), 1280.0f / 720.0f, 0.05f, 4000.0f) *
                   glm::lookAt(glm::vec3(0, 6, 8), glm::vec3(0, 0, -10), glm::vec3(0, 1, 0));
    glm::vec3 sun = glm::normalize(glm::vec3(0.3f, 0.75f, 0.6f));
    // Sets the state it depends on in every frame, since the context is shared with the renderer,
    // which may have left it otherwise.
    auto frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 1280, 720);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(prog);
        glUniformMatrix4fv(glGetUniformLocation(prog, "u_vp"), 1, GL_FALSE, &vp[0][0]);
        glUniform3f(glGetUniformLocation(prog, "u_sun"), sun.x, sun.y, sun.z);
        glBindVertexArray(vao);
        // 2400 cube faces and the ground are 2401 quads of 6 vertices, so 14406 vertices in one
        // draw.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(data.size() / 9));
        glFinish();
    };
    frame();
    double cpu0 = process_cpu_ms();
    for (auto _ : state) frame();
    state.counters["cpu_ms"] = (process_cpu_ms() - cpu0) / double(state.iterations());
    // The context lives on for later benchmarks, so the objects made here are given back.
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
}

void BM_plain_400_cubes(benchmark::State& state) {
    RenderWorld w;
    build_cubes(w);
    run(state, w);
}
void BM_plain_400_cubes_simple(benchmark::State& state) {
    RenderWorld w;
    build_cubes(w, true);
    run(state, w);
}
void BM_yard_low(benchmark::State& state) {
    RenderWorld w;
    build_yard(w, "low");
    run(state, w);
}
void BM_yard_high(benchmark::State& state) {
    RenderWorld w;
    build_yard(w, "high");
    run(state, w);
}

// The generated world with its lamps, as the game's world test draws it; `flat` strips the
// world's texture files from its materials, leaving their colours.
struct World {
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    engine::physics::PhysicsWorld physics;
    // Members are built in the order they are declared: the space needs the physics world, and the
    // loader needs the space and the materials.
    game::PhysicsSpace space{physics};
    game::MatsStore mats;
    game::WorldLoader loader{space, &mats};
    bool ok = false;
    World() {
        ok = loader.load_world(files);
        if (ok) game::YardFix::apply(loader, mats);
    }
};

World& world() {
    // Loaded by the first benchmark that asks and then kept. This happens while a scene is built,
    // before run() starts its loop, so loading is not in the frame times.
    static World w;
    return w;
}

bool build_world(RenderWorld& w, const char* preset, bool flat, glm::vec3 eye, glm::vec3 at) {
    World& src = world();
    if (!src.ok) return false;
    w.set_quality(QualitySettings::preset(preset));
    std::vector<engine::Node*> stack{&src.loader};
    // From a stored material to its flat copy, so that surfaces sharing a material go on sharing
    // one after the textures are gone.
    std::map<const MaterialDesc*, MaterialRef> plain;
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        // Skips the children too, as they are pushed at the end of the loop body. A node that is
        // visible but has nothing to draw still has its children visited.
        if (auto* d = dynamic_cast<engine::Node3D*>(n); d && !d->is_visible()) continue;
        if (auto* m = dynamic_cast<engine::assets::ModelNode*>(n);
            m && m->mesh() && m->layers() != 0) {
            MeshInstanceDesc desc;
            desc.mesh = m->mesh();
            for (size_t i = 0; i < m->surface_count(); ++i) {
                MaterialRef mat = m->surface_material(i);
                // The store's material of that name takes the place of the model's own. A null
                // result is still pushed below, which keeps the list in step with the surface
                // numbers.
                if (mat) mat = game::Mats::get_mat(src.mats, mat->name);
                if (flat && mat && (mat->albedo_texture || mat->normal_texture)) {
                    MaterialRef& p = plain[mat.get()];
                    if (!p) {
                        // A copy, because the original belongs to the world that later benchmarks
                        // draw with its textures on.
                        p = std::make_shared<MaterialDesc>(*mat);
                        // An albedo texture without a uri is kept; the normal and orm textures go
                        // in either case.
                        if (p->albedo_texture && !p->albedo_texture->uri.empty())
                            p->albedo_texture.reset();
                        p->normal_texture.reset();
                        p->orm_texture.reset();
                    }
                    mat = p;
                }
                desc.surface_materials.push_back(mat);
            }
            desc.transform = m->render_transform();
            desc.cast_shadow = m->casts_shadow();
            w.add_mesh(desc);
        }
        for (auto& c : n->children()) stack.push_back(c.get());
    }
    add_sun(w, true);
    int lit = 0;
    for (const engine::json& l : src.loader.lamp_data()) {
        // The count rises just for lamps that are on, since the first test ends the condition for
        // the others. So the first 14 lit lamps are used, however many dark ones lie between them.
        if (!engine::js::boolean(l, "on") || ++lit > 14) continue;
        LightDesc p;
        p.transform =
            glm::translate(glm::mat4(1), game::WorldLoader::v3(engine::js::get(l, "pos")));
        p.color = glm::vec3(1.0f, 0.85f, 0.63f);
        p.energy = engine::js::numf(l, "intensity", 14) * 0.32f;
        p.range = engine::js::numf(l, "range", 9);
        p.attenuation = 2.0f;
        w.add_light(p);
    }
    Environment env;
    env.ambient_color = glm::vec3(0.75f, 0.78f, 0.82f);
    env.ambient_energy = 0.7f;
    env.fog = true;
    env.ssao = true;
    env.tonemap = ToneMapper::aces;
    w.set_environment(env);
    add_camera(w, eye, at);
    return true;
}

void BM_world(benchmark::State& state, const char* view, const char* preset, bool flat) {
    // Made a std::string because == on two char pointers would compare addresses. Any view other
    // than yard gets the hall's camera.
    const bool yard = std::string(view) == "yard";
    RenderWorld w;
    if (!build_world(w, preset, flat, yard ? glm::vec3(10, 7, 14) : glm::vec3(6.8f, 7.6f, -19),
                     yard ? glm::vec3(-2, 5, -18) : glm::vec3(13, 7, -24))) {
        state.SkipWithError("no generated world in the game folder");
        return;
    }
    run(state, w);
}

// The yard's frame with the lawn at a quality preset: its grass, trees, plants and leaves.
void BM_yard_lawn(benchmark::State& state, const char* preset) {
    RenderWorld w;
    const glm::vec3 eye(1.8f, 1.7f, -14.2f), at(-8.0f, 1.0f, 8.0f);
    if (!build_world(w, preset, false, eye, at)) {
        state.SkipWithError("no generated world in the game folder");
        return;
    }
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / "valmora_bench_yard_lawn";
    engine::Files files(VALMORA_GAME_DIR, user);
    game::Settings settings(files, game::DeviceFacts{});
    // The lawn reads its quality from the settings, the renderer from the world, so the preset has
    // to be given to both.
    settings.set_value("quality", preset);
    game::Game hub(nullptr, nullptr);
    game::Vegetation lawn(game::VegetationEnv{hub, settings, files, &w});
    if (!lawn.build()) {
        state.SkipWithError("no generated lawn in the game folder");
        return;
    }
    // One step for this eye and view direction, before the timing. The lawn is not stepped again,
    // so the frames measure drawing it, not updating it.
    lawn.step(1.0 / 60.0, eye, glm::normalize(at - eye));
    run(state, w);
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
}

}  // namespace

BENCHMARK_CAPTURE(BM_world, yard_low, "yard", "low", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, yard_medium, "yard", "medium", false)->Unit(benchmark::kMillisecond);
// Set against yard_medium, which differs just in the flag, this gives the cost of the textures;
// the hall has the same pair.
BENCHMARK_CAPTURE(BM_world, yard_medium_flat, "yard", "medium", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, yard_high, "yard", "high", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, yard_ultra, "yard", "ultra", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, hall_low, "hall", "low", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, hall_medium, "hall", "medium", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, hall_medium_flat, "hall", "medium", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, hall_high, "hall", "high", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_world, hall_ultra, "hall", "ultra", false)->Unit(benchmark::kMillisecond);
// The bare loop and the two cube runs below are meant to be read together: the gap between them is
// what the engine adds to the same cubes.
BENCHMARK(BM_bare_gl_400_cubes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_plain_400_cubes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_plain_400_cubes_simple)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_yard_low)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_yard_high)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_yard_lawn, low, "low")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_yard_lawn, medium, "medium")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_yard_lawn, high, "high")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_yard_lawn, ultra, "ultra")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
