/*
 * Checks how the graphics code turns a device into a tier, a render scale and a frame rate, and
 * how it corrects them while the game runs. Pure lookups from an adapter name come first.
 * GfxDevice then passes made-up device facts through Settings into Gfx over a temporary folder;
 * Gfx reads the live settings dictionary, so tests write `s.s` directly and query or apply
 * afterwards. GfxTunerRun adds a scene tree and a GfxTuner fed with synthetic frame times: slow
 * windows lower the scale and, at its floor, the quality level, while fast windows raise the scale
 * alone.
 */
#include "game/core/gfx.h"

#include <gtest/gtest.h>

#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/gfx_tuner.h"
#include "game/core/settings.h"
#include "game/fakes.h"
#include "game/temp_dir.h"

namespace {

using engine::json;
using game::Gfx;
using game::Settings;

// One row of an adapter table: the name as the driver reports it and the tier expected for it.
// Both the desktop and the mobile suite use it.
struct TierCase {
    const char* gpu;
    const char* tier;
};

class DesktopTier : public ::testing::TestWithParam<TierCase> {};
TEST_P(DesktopTier, follows_the_table) {
    // The name is streamed into the failure message because gtest has no printer for TierCase and
    // would show the parameter as raw bytes.
    EXPECT_EQ(Gfx::desktop_tier(GetParam().gpu), GetParam().tier) << GetParam().gpu;
}
// A larger model number does not mean a higher tier: RTX 3050 gives "high" while RTX 2060 gives
// "ultra". A known family without a usable number still gets a tier, and an unknown or empty name
// falls to "medium", not to "low".
INSTANTIATE_TEST_SUITE_P(
    Adapters, DesktopTier,
    ::testing::Values(
        TierCase{"NVIDIA GeForce RTX 2060/PCIe/SSE2", "ultra"},
        TierCase{"NVIDIA GeForce RTX 3050", "high"}, TierCase{"NVIDIA GeForce RTX 3070", "ultra"},
        TierCase{"NVIDIA GeForce RTX", "high"},  // no number
        TierCase{"NVIDIA GeForce GTX 1050 Ti", "medium"},
        TierCase{"NVIDIA GeForce GTX 1060 6GB", "high"}, TierCase{"NVIDIA GeForce MX250", "medium"},
        TierCase{"AMD Radeon RX 580", "high"}, TierCase{"AMD Radeon RX 6600", "ultra"},
        TierCase{"AMD Radeon RX Vega 56", "medium"},  // two digits: no number
        TierCase{"AMD Radeon Graphics", "medium"},
        TierCase{"Intel(R) Iris(R) Xe Graphics", "medium"},
        TierCase{"Intel(R) UHD Graphics 620", "low"}, TierCase{"Intel Arc A770", "high"},
        TierCase{"Quadro P2000", "high"}, TierCase{"llvmpipe (LLVM 15.0.6, 256 bits)", "low"},
        TierCase{"none", "medium"}, TierCase{"", "medium"}));

class MobileTier : public ::testing::TestWithParam<TierCase> {};
TEST_P(MobileTier, follows_the_table) {
    EXPECT_EQ(Gfx::mobile_tier(GetParam().gpu), GetParam().tier) << GetParam().gpu;
}
// Series matters as well as size here: Adreno 660 is "high" but 720 only "medium", and Mali-G78
// equals the three-digit G710. A bare "Adreno" drops to "low", whereas a name of no known family
// gets "medium".
INSTANTIATE_TEST_SUITE_P(
    Adapters, MobileTier,
    ::testing::Values(TierCase{"Adreno (TM) 740", "high"}, TierCase{"Adreno (TM) 610", "low"},
                      TierCase{"Adreno (TM) 830", "ultra"}, TierCase{"Adreno (TM) 720", "medium"},
                      TierCase{"Adreno (TM) 660", "high"}, TierCase{"Adreno (TM) 618", "medium"},
                      TierCase{"Adreno (TM) 540", "medium"}, TierCase{"Adreno (TM) 530", "low"},
                      TierCase{"Adreno", "low"}, TierCase{"Mali-G78", "high"},
                      TierCase{"Mali-G77", "medium"}, TierCase{"Mali-G710", "high"},
                      TierCase{"Mali-G610", "medium"}, TierCase{"Mali-G52", "low"},
                      TierCase{"Mali-T880", "low"}, TierCase{"Mali G57", "low"},  // no hyphen, no g
                      TierCase{"Immortalis-G715", "ultra"}, TierCase{"PowerVR Rogue GE8320", "low"},
                      TierCase{"Samsung Xclipse 920", "high"}, TierCase{"Maleoon 910", "high"},
                      TierCase{"Apple A15 GPU", "high"}, TierCase{"SomethingElse", "medium"}));

// The arguments are a lower-case name, the marker to look for and the fewest digits that count as
// a model number. A result of -1 stands for no number, either because the marker is absent or
// because the run after it is too short, as with "56" when three digits are needed.
TEST(GfxMarker, takes_the_first_run_of_digits_when_long_enough) {
    EXPECT_EQ(Gfx::marker_number("radeon rx 580", "rx", 3), 580);
    EXPECT_EQ(Gfx::marker_number("radeon rx 6600 xt", "rx", 3), 6600);
    EXPECT_EQ(Gfx::marker_number("radeon rx vega 56", "rx", 3), -1);
    EXPECT_EQ(Gfx::marker_number("gtx 10600", "gtx", 3), 1060);  // its first four
    EXPECT_EQ(Gfx::marker_number("radeon graphics", "rx", 3), -1);
}

class GfxDevice : public ::testing::Test {
protected:
    // Declared before `files`, whose initializer reads its path. Each test gets a new fixture and
    // so starts with no settings file.
    TempDir dir;
    engine::Files files{dir.path() / "game", dir.path() / "user"};

    // RAM is in GiB and the screen in pixels. A RAM of -1 or a core count of 0 means unknown, and
    // `phone` selects the mobile table and the mobile limits.
    game::DeviceFacts facts(const std::string& gpu, double ram, int cores, int w, int h,
                            bool phone = false) {
        game::DeviceFacts d;
        d.gpu = gpu;
        d.ram_gib = ram;
        d.cores = cores;
        d.screen_w = w;
        d.screen_h = h;
        d.mobile_platform = phone;
        return d;
    }
    game::DeviceInfo detect(const game::DeviceFacts& f) {
        // The empty callback takes the place of the first-run pick, so detection is looked at
        // alone and no chosen level gets stored. Tests of the pick itself leave this argument out.
        Settings s(files, f, [](Settings&, const game::DeviceFacts&) {});
        return Gfx::detect(s, f);
    }
};

TEST_F(GfxDevice, caps_lower_the_tier_and_never_raise_it) {
    // The adapter alone would give "ultra"; 4 GiB of RAM brings it down to "medium", and so do two
    // cores on the next line.
    EXPECT_EQ(detect(facts("NVIDIA GeForce RTX 4090", 4.0, 16, 1920, 1080)).tier, "medium");
    EXPECT_EQ(detect(facts("NVIDIA GeForce RTX 4090", 32.0, 2, 1920, 1080)).tier, "medium");
    // Unknown RAM and cores must not count as tiny values, or a device that hides them would be
    // capped.
    EXPECT_EQ(detect(facts("NVIDIA GeForce RTX 4090", -1, 0, 1920, 1080)).tier, "ultra");
    // Both caps would allow "medium" here, yet the adapter's own "low" stands, since a cap takes
    // the lower of the two tiers.
    EXPECT_EQ(detect(facts("Intel(R) UHD Graphics 620", 2.0, 2, 1920, 1080)).tier, "low");
    // On phones the RAM steps are finer. The same "ultra" adapter gives "low" at 3 GiB, "medium"
    // at 4.5 and "high" at 6; with 12 GiB but four cores, the core cap decides and gives "medium".
    EXPECT_EQ(detect(facts("Adreno (TM) 830", 3.0, 8, 2400, 1080, true)).tier, "low");
    EXPECT_EQ(detect(facts("Adreno (TM) 830", 4.5, 8, 2400, 1080, true)).tier, "medium");
    EXPECT_EQ(detect(facts("Adreno (TM) 830", 6.0, 8, 2400, 1080, true)).tier, "high");
    EXPECT_EQ(detect(facts("Adreno (TM) 830", 12.0, 4, 2400, 1080, true)).tier, "medium");
    // The GL 3.3 renderer is modern: no compatibility cap.
    EXPECT_EQ(detect(facts("NVIDIA GeForce RTX 4090", 32.0, 16, 1920, 1080)).tier, "ultra");
}

TEST_F(GfxDevice, scale_and_frame_rate_follow_tier_and_screen) {
    // A "low" desktop renders at 0.75 on a 2560×1440 screen and at 0.85 on 1920×1080, while a
    // "high" one keeps the full scale even on the larger screen.
    EXPECT_DOUBLE_EQ(detect(facts("llvmpipe", 16, 8, 2560, 1440)).scale, 0.75);
    EXPECT_DOUBLE_EQ(detect(facts("llvmpipe", 16, 8, 1920, 1080)).scale, 0.85);
    EXPECT_DOUBLE_EQ(detect(facts("AMD Radeon RX 580", 16, 8, 2560, 1440)).scale, 1.0);
    auto phone_high = detect(facts("Adreno (TM) 740", 12, 8, 3200, 1440, true));
    EXPECT_EQ(phone_high.tier, "high");
    EXPECT_NEAR(phone_high.scale, 0.72, 1e-9);
    EXPECT_EQ(phone_high.fps, 60);
    auto phone_low = detect(facts("Mali-T880", 12, 8, 1280, 720, true));
    EXPECT_NEAR(phone_low.scale, 0.70, 1e-9);  // 0.55 + 0.15 on a small screen
    EXPECT_EQ(phone_low.fps, 30);
    EXPECT_EQ(phone_low.screen, "1280x720");
    EXPECT_TRUE(phone_low.mobile);
    // RAM is rounded to one decimal, so 15.66 becomes 15.7.
    auto ram = detect(facts("x", 15.66, 8, 1, 1));
    EXPECT_DOUBLE_EQ(ram.ram, 15.7);
}

TEST_F(GfxDevice, first_run_pick_stores_the_device_and_the_level) {
    // Without a callback the constructor runs the default first-run pick, which detects the device
    // and stores its tier as the quality level.
    Settings s(files, facts("NVIDIA GeForce RTX 2060", 16, 8, 1920, 1080));
    EXPECT_EQ(s.g("quality"), "ultra");
    EXPECT_EQ(s.g("deviceTier"), "ultra");
    EXPECT_EQ(s.g("deviceGpu"), "NVIDIA GeForce RTX 2060");
    EXPECT_EQ(s.g("deviceFps"), 60);
    EXPECT_TRUE(s.g("autoScale").is_null());
    // The test never calls save(), so finding the tier in the file shows that the pick writes it
    // out itself.
    auto saved = files.read_user_file("settings.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(engine::parse_json(*saved)->value("deviceTier", ""), "ultra");
    Gfx gfx(s);
    EXPECT_EQ(gfx.device_text(),
              "NVIDIA GeForce RTX 2060 · 16 ГБ ОЗУ · 8 ядер · 1920×1080 → Ультра");
}

TEST_F(GfxDevice, run_level_is_not_written_to_the_file) {
    // An adapter called "none" is picked as "medium", which is why the file holds "medium" below
    // while the run level says "low".
    Settings s(files, facts("none", -1, 8, 1280, 720));
    ASSERT_TRUE(s.set_run_level("low"));
    EXPECT_FALSE(s.set_run_level("extreme"));
    EXPECT_EQ(s.text("quality", ""), "low");
    // Changing an unrelated setting rewrites the whole file. The stored level has to go out, not
    // the temporary one, or a level meant for one run would become permanent.
    s.set_value("fov", 80.0);
    EXPECT_EQ(engine::parse_json(*files.read_user_file("settings.json"))->value("quality", ""),
              "medium");
    // A dictionary value that differs from the run level counts as a real choice when saved: the
    // run level is dropped and "ultra" reaches the file.
    s.s["quality"] = "ultra";  // the settings screen writes the dictionary, then saves
    s.save();
    EXPECT_FALSE(s.has_run_level());
    EXPECT_EQ(engine::parse_json(*files.read_user_file("settings.json"))->value("quality", ""),
              "ultra");
    ASSERT_TRUE(s.set_run_level("low"));
    s.set_value("quality", "high");  // the player's own choice is stored
    EXPECT_FALSE(s.has_run_level());
    EXPECT_EQ(engine::parse_json(*files.read_user_file("settings.json"))->value("quality", ""),
              "high");
}

TEST_F(GfxDevice, render_scale_fps_cap_and_target) {
    Settings s(files, facts("none", -1, 8, 1280, 720));
    Gfx gfx(s);
    s.s["quality"] = "low";
    // The base scale of "low" on desktop. The tuner's `autoScale` may move only between 0.5 and
    // this base: 0.95 comes back as 0.85, and 0.3 as 0.5.
    EXPECT_DOUBLE_EQ(gfx.render_scale(), 0.85);
    s.s["autoScale"] = 0.95;  // clamped to the base
    EXPECT_DOUBLE_EQ(gfx.render_scale(), 0.85);
    s.s["autoScale"] = 0.3;
    EXPECT_DOUBLE_EQ(gfx.render_scale(), 0.5);
    // With tuning off, the leftover `autoScale` of 0.3 is ignored and the base returns.
    s.s["autoTune"] = false;
    EXPECT_DOUBLE_EQ(gfx.render_scale(), 0.85);
    // A fixed `renderScale` replaces the base and is clamped too: 7.0 becomes 1.0.
    s.s["renderScale"] = 7.0;
    EXPECT_DOUBLE_EQ(gfx.render_scale(), 1.0);
    EXPECT_EQ(gfx.fps_cap(), 0);  // desktop
    EXPECT_EQ(gfx.target_fps(), 60);
    s.s["controlMode"] = "mobile";
    EXPECT_EQ(gfx.fps_cap(), 60);  // the stored "deviceFps" of the pick
    // Clearing the stored rate uncovers the fallback by level, 30 for mobile "low". The target
    // then follows the cap.
    s.s["deviceFps"] = nullptr;
    EXPECT_EQ(gfx.fps_cap(), 30);  // mobile "low"
    EXPECT_EQ(gfx.target_fps(), 30);
    // A cap of 0 is an explicit choice of no limit and differs from an unset one, so it wins over
    // the mobile default of 30.
    s.s["fpsCap"] = 0;
    EXPECT_EQ(gfx.fps_cap(), 0);
    s.s["fpsCap"] = 144;
    EXPECT_EQ(gfx.target_fps(), 60);  // the refresh rate counts as 60 when unknown
    EXPECT_DOUBLE_EQ(gfx.shadow_dist(), 25.0);
}

TEST_F(GfxDevice, apply_sets_the_world_the_sun_the_camera_and_the_lamps) {
    Settings s(files, facts("none", -1, 8, 1280, 720));
    Gfx gfx(s);
    engine::render::RenderWorld world;
    engine::render::DirectionalLight3D sun(world);
    float far = 0;
    int lights = 0;
    game::GfxTargets t;
    t.world = &world;
    t.sun = &sun;
    // The camera and the lamps are reached only through callbacks, so recording their arguments in
    // locals is enough to see what apply() asked for.
    t.set_camera_far = [&](float f) { far = f; };
    t.set_lamp_pool = [&](int n) { lights = n; };

    s.s["quality"] = "ultra";
    auto a = gfx.apply(t);
    EXPECT_EQ(world.quality().msaa, 4);
    EXPECT_FALSE(world.quality().fxaa);
    EXPECT_TRUE(world.quality().soft_shadows);
    EXPECT_EQ(world.quality().shadow_splits, 4);
    EXPECT_EQ(world.quality().shadow_atlas_size, 4096);
    // The atlas for lamp shadows is reported in the returned value, apart from the sun's 4096
    // atlas held by the world.
    EXPECT_EQ(a.light_shadow_atlas, 8192);
    EXPECT_EQ(world.quality().upscaler, engine::render::Upscaler::bilinear);
    EXPECT_TRUE(world.environment().ssao);
    EXPECT_FLOAT_EQ(sun.desc().shadow_distance, 100.0f);
    EXPECT_EQ(lights, 15);
    EXPECT_FALSE(world.quality().simple_shading);
    EXPECT_EQ(world.quality().object_lights, 16);
    EXPECT_FLOAT_EQ(far, 1500.0f);
    EXPECT_FLOAT_EQ(world.environment().fog_density, 0.0025f);

    s.s["quality"] = "low";
    s.s["controlMode"] = "mobile";
    // The same world is applied again, so each value must be overwritten; anything apply() skipped
    // would still show its "ultra" setting.
    a = gfx.apply(t);
    EXPECT_FALSE(sun.desc().shadows);
    EXPECT_EQ(world.quality().shadow_splits, 1);
    EXPECT_EQ(world.quality().upscaler, engine::render::Upscaler::bilinear);  // mobile "low"
    EXPECT_FALSE(world.quality().fxaa);
    EXPECT_FLOAT_EQ(far, 60.0f);
    EXPECT_FLOAT_EQ(world.environment().fog_density, 0.024f);
    EXPECT_EQ(lights, 5);
    EXPECT_TRUE(world.quality().simple_shading);
    EXPECT_EQ(world.quality().object_lights, 2);
    // The level is "low", but the cap is the 60 stored by the first-run pick, which comes before
    // the level's own 30.
    EXPECT_EQ(a.fps_cap, 60);

    s.s["controlMode"] = "pc";
    s.s["quality"] = "medium";
    s.s["renderScale"] = 0.7;
    t.prologue_active = true;  // the prologue keeps its shadow distance and camera
    // Reset so that the final check can tell: `far` staying 0 means the camera callback was not
    // called during the prologue.
    far = 0;
    a = gfx.apply(t);
    EXPECT_EQ(world.quality().upscaler, engine::render::Upscaler::fsr);
    EXPECT_FLOAT_EQ(world.quality().render_scale, 0.7f);
    EXPECT_EQ(world.quality().shadow_splits, 2);
    EXPECT_TRUE(world.quality().fxaa);
    EXPECT_FALSE(world.quality().simple_shading);
    EXPECT_EQ(world.quality().object_lights, 16);
    EXPECT_FALSE(a.shadow_dist.has_value());
    EXPECT_FLOAT_EQ(far, 0.0f);
}

// The tuner on synthetic frame times: each frame of the played game takes `ms`.
class GfxTunerRun : public GfxDevice {
protected:
    // Declared before `hub`, which takes its address. The tree owns the tuner, and `tuner` below
    // is only a plain pointer to it.
    engine::SceneTree tree;
    game::Game hub{&tree, nullptr};
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Gfx> gfx;
    game::GfxTuner* tuner = nullptr;
    engine::render::RenderWorld world;
    std::unique_ptr<fakes::FakeHud> hud = std::make_unique<fakes::FakeHud>();
    // Counts how often the tuner asked for its targets, which it does when it applies graphics.
    int applies = 0;

    // Builds a tuner at the given level and may be called again within a test. The old tuner goes
    // first because it works on the Settings and Gfx objects that the next lines replace. The
    // state becomes `playing` last, since tuning runs only during play.
    void make(const std::string& level) {
        if (tuner) tree.root()->detach_child(tuner).reset();
        settings = std::make_unique<Settings>(files, facts("none", -1, 8, 1280, 720));
        settings->s["quality"] = level;
        gfx = std::make_unique<Gfx>(*settings);
        hub.set(game::Slot::hud, hud.get());
        tuner = tree.root()->make_child<game::GfxTuner>(
            game::GfxTuner::Deps{*settings, *gfx, hub, nullptr, [this] {
                                     ++applies;
                                     game::GfxTargets t;
                                     // Only the world is filled in; the sun and both callbacks
                                     // stay unset, so apply() has to cope without them.
                                     t.world = &world;
                                     return t;
                                 }});
        tuner->apply();
        hub.state = game::GameState::playing;
    }
    // Runs frames of `ms` each: through the warm-up, then until `n` more windows are done.
    void run(int n, double ms) {
        tuner->set_frame_time_ms(ms);
        // The goal counts from the windows already done, so calls can follow one another. The
        // limit of 100000 frames ends the loop if the tuner stands still and closes no window.
        const int until = tuner->windows() + n;
        for (int i = 0; i < 100000 && tuner->windows() < until; ++i) tree.frame(1.0 / 60.0);
    }
    void frames(int count, double ms) {
        tuner->set_frame_time_ms(ms);
        for (int i = 0; i < count; ++i) tree.frame(1.0 / 60.0);
    }
    // The fallback of -1 cannot be mistaken for a real scale when `autoScale` is unset.
    double scale() const { return settings->number("autoScale", -1); }
};

TEST_F(GfxTunerRun, warms_up_then_steps_the_scale_down_by_how_slow_the_window_was) {
    make("medium");
    frames(140, 40);  // 5.6 s at 25 fps, still warming up
    EXPECT_EQ(tuner->windows(), 0);
    // 25 of 60 fps is about 0.42, so the big step of 0.1 applies: 1.0 to 0.9. At 45 fps the ratio
    // is 0.75 and the step is 0.05, giving 0.85. At 55 fps the window is neither slow nor fast.
    run(1, 40);  // one window at 25 fps: below 0.6 of 60
    EXPECT_DOUBLE_EQ(scale(), 0.9);
    EXPECT_EQ(tuner->bad_count(), 1);
    EXPECT_FLOAT_EQ(world.quality().render_scale, 0.9f);
    EXPECT_EQ(world.quality().upscaler, engine::render::Upscaler::fsr);
    run(1, 1000.0 / 45);  // 45 fps: slow, not very slow
    EXPECT_DOUBLE_EQ(scale(), 0.85);
    EXPECT_EQ(tuner->bad_count(), 2);
    run(1, 1000.0 / 55);  // between: both counts 0
    EXPECT_EQ(tuner->bad_count(), 0);
    EXPECT_EQ(tuner->good_count(), 0);
    EXPECT_DOUBLE_EQ(scale(), 0.85);
    EXPECT_TRUE(hud->lines.empty());
}

TEST_F(GfxTunerRun, raises_only_the_scale_after_three_fast_windows) {
    make("medium");
    settings->s["autoScale"] = 0.8;
    run(2, 10);
    EXPECT_DOUBLE_EQ(scale(), 0.8);
    EXPECT_EQ(tuner->good_count(), 2);
    run(1, 10);
    EXPECT_DOUBLE_EQ(scale(), 0.85);
    EXPECT_EQ(tuner->good_count(), 0);
    EXPECT_EQ(settings->g("quality"), "medium");
    // Twelve fast windows make four raises. Three of them go from 0.85 to 1.0, and the fourth has
    // to stop there.
    run(12, 10);
    EXPECT_DOUBLE_EQ(scale(), 1.0);  // never past the preset's scale
}

TEST_F(GfxTunerRun, lowers_the_level_once_at_the_lowest_scale_with_a_toast_and_a_new_warm_up) {
    make("high");
    // Starting at the floor leaves no scale to give up, so slow windows only add to the count, and
    // the third in a row lowers the level.
    settings->s["autoScale"] = 0.5;
    run(2, 100);
    EXPECT_EQ(settings->g("quality"), "high");
    const int before = applies;
    run(1, 100);
    EXPECT_EQ(settings->g("quality"), "medium");
    EXPECT_TRUE(settings->g("autoScale").is_null());
    EXPECT_GT(applies, before);
    EXPECT_EQ(hud->lines,
              std::vector<std::string>{"toast::Графика снижена до «Средне» для плавности"});
    EXPECT_DOUBLE_EQ(tuner->warm_up(), 0.0);
    EXPECT_EQ(tuner->bad_count(), 0);
    EXPECT_EQ(engine::parse_json(*files.read_user_file("settings.json"))->value("quality", ""),
              "medium");
    // The scale is 1 again at "medium": the next slow window lowers the scale, not the level.
    run(1, 100);
    EXPECT_DOUBLE_EQ(scale(), 0.9);
    EXPECT_EQ(hud->lines.size(), 1u);
}

TEST_F(GfxTunerRun, stays_still_at_low_half_scale_with_a_fixed_scale_and_outside_play) {
    make("low");
    settings->s["autoScale"] = 0.5;
    // Four slow windows would be enough to lower any other level, but nothing lies below "low", so
    // neither setting nor toast changes.
    run(4, 100);
    EXPECT_EQ(settings->g("quality"), "low");
    EXPECT_DOUBLE_EQ(scale(), 0.5);
    EXPECT_TRUE(hud->lines.empty());

    make("medium");
    settings->s["renderScale"] = 0.9;
    settings->s["showFps"] = true;
    // Writing into the dictionary sends no signal, so the change is announced by hand for the
    // tuner to notice it.
    settings->changed.emit("renderScale");
    // 300 frames of 100 ms are 30 s of play, yet the warm-up clock stays at 0, because a fixed
    // scale leaves the tuner nothing to adjust.
    frames(300, 100);
    EXPECT_TRUE(settings->g("autoScale").is_null());
    EXPECT_DOUBLE_EQ(tuner->warm_up(), 0.0);
    EXPECT_EQ(tuner->label_text(), "10 FPS · 90%");  // the label still shows

    settings->s["renderScale"] = nullptr;
    hub.state = game::GameState::menu;
    frames(300, 100);
    EXPECT_DOUBLE_EQ(tuner->warm_up(), 0.0);
    EXPECT_TRUE(settings->g("autoScale").is_null());
}

TEST_F(GfxTunerRun, a_graphics_setting_resets_the_counts_and_applies) {
    make("medium");
    run(1, 100);
    EXPECT_EQ(tuner->bad_count(), 1);
    int before = applies;
    // A setting unrelated to graphics must neither lose the count of slow windows nor cause
    // another apply.
    settings->set_value("music", 0.1);
    EXPECT_EQ(tuner->bad_count(), 1);
    EXPECT_EQ(applies, before);
    settings->set_value("quality", "low");
    EXPECT_EQ(tuner->bad_count(), 0);
    EXPECT_DOUBLE_EQ(tuner->warm_up(), 0.0);
    EXPECT_GT(applies, before);
    EXPECT_FALSE(world.quality().shadows);
}

}  // namespace
