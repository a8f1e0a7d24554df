// Cost of one fixed step with 300 awake props on a floor and four characters walking.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/character_body.h"
#include "engine/physics/physics_world.h"

using namespace engine::physics;

namespace {

// Times fixed physics steps and ray casts on a floor that holds a grid of props and a row of
// characters. The constructor adds the bodies, then the characters, and runs 60 steps, so a
// benchmark's loop starts after that warm-up. A step moves the characters first and then the
// world, both by FIXED_DT. The characters are declared after the world they are made with, so they
// are destroyed before it.
struct Scene {
    PhysicsWorld world;
    std::vector<std::unique_ptr<CharacterBody>> characters;
    std::vector<BodyId> props;
    double t = 0.0;

    Scene(int prop_count, int character_count) {
        BodyDesc floor;
        floor.transform.position = {0.0f, -0.5f, 0.0f};
        floor.shapes.push_back(ShapeDesc::box({40.0f, 0.5f, 40.0f}));
        floor.layer = 1;
        floor.mask = 0xFFFF;
        world.add_body(floor);
        for (int i = 0; i < prop_count; ++i) {
            BodyDesc d;
            d.motion = Motion::dynamic;
            // Rows of 20 props, 0.8 apart: prop 25 is column 5 of row 1, at x = -5 and z = -5.2.
            d.transform.position = {-9.0f + 0.8f * (i % 20), 0.2f + 0.01f * (i % 3),
                                    -6.0f + 0.8f * (i / 20)};
            d.shapes.push_back(i % 4 == 3 ? ShapeDesc::cylinder(0.2f, 0.2f)
                                          : ShapeDesc::box({0.25f, 0.2f, 0.2f}));
            d.mass = 2.0f + (i % 7);
            d.layer = 4;
            d.mask = 127;
            d.settings.friction = 0.7f;
            d.settings.linear_damping = 0.05f;
            d.settings.angular_damping = 0.2f;
            d.settings.can_sleep = false;  // every prop stays awake
            // Masses run from 2 to 8, so this holds for every prop.
            d.settings.ccd = d.mass < 20.0f;
            d.max_contacts = 4;
            props.push_back(world.add_body(d));
        }
        for (int i = 0; i < character_count; ++i) {
            CharacterDesc c;
            c.position = {-6.0f + 4.0f * i, 0.02f, 8.0f};
            c.layer = 2;
            // 37 is 32 + 4 + 1: it has the bits of the floor's layer 1 and the props' layer 4, but
            // not of the characters' own layer 2.
            c.mask = 37;
            characters.push_back(std::make_unique<CharacterBody>(world, c));
        }
        for (int i = 0; i < 60; ++i) step();
    }

    void step() {
        const float h = static_cast<float>(PhysicsWorld::FIXED_DT);
        t += h;
        for (size_t i = 0; i < characters.size(); ++i) {
            // The heading turns 0.8 radians a second, which at speed 3.1 makes a circle of radius
            // about 3.9 if nothing is in the way. Adding i sends the characters off in different
            // directions.
            float a = static_cast<float>(t) * 0.8f + static_cast<float>(i);
            glm::vec3 v(std::cos(a) * 3.1f, characters[i]->is_on_floor() ? -1.5f : -5.0f,
                        std::sin(a) * 3.1f);
            characters[i]->move_and_slide(v, h);
        }
        world.step(PhysicsWorld::FIXED_DT);
    }
};

void BM_fixed_step_300_props_4_characters(benchmark::State& state) {
    Scene scene(300, 4);
    for (auto _ : state) scene.step();
    benchmark::DoNotOptimize(scene.world.state_hash());
}
BENCHMARK(BM_fixed_step_300_props_4_characters)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The same scene split up: the props alone, and the four characters alone.
void BM_fixed_step_300_props(benchmark::State& state) {
    Scene scene(300, 0);
    for (auto _ : state) scene.step();
}
BENCHMARK(BM_fixed_step_300_props)->Unit(benchmark::kMicrosecond);

void BM_fixed_step_4_characters(benchmark::State& state) {
    Scene scene(0, 4);
    for (auto _ : state) scene.step();
}
BENCHMARK(BM_fixed_step_4_characters)->Unit(benchmark::kMicrosecond);

void BM_ray_cast(benchmark::State& state) {
    Scene scene(300, 0);
    // The ray drops from y = 3 to y = -1, past the floor's centre at -0.5.
    RayQuery q{
        .from = {0.0f, 3.0f, 0.0f}, .to = {0.3f, -1.0f, 0.2f}, .mask = 549, .hit_areas = true};
    for (auto _ : state) benchmark::DoNotOptimize(scene.world.ray_cast(q));
}
BENCHMARK(BM_ray_cast);

}  // namespace

BENCHMARK_MAIN();
