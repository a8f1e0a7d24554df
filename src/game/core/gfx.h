#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/io/json.h"

namespace engine {
class App;
namespace render {
class Light3D;
class RenderWorld;
}  // namespace render
}  // namespace engine

namespace game {

class Settings;
struct DeviceFacts;

// What the device detection found and picked.
struct DeviceInfo {
    std::string tier = "medium";  // the level picked for the device
    std::string gpu;              // the adapter's name as reported
    double ram = -1.0;            // GiB to 0.1; negative when unknown
    int cores = 0;
    std::string screen;  // "%dx%d"
    double scale = 1.0;  // the render scale picked
    int fps = 60;        // 30 or 60
    bool mobile = false;

    engine::json to_json() const;
};

// Everything `apply` set, as it set it (the "gfx" dump section shows it).
struct GfxApplied {
    double render_scale = 1.0;
    std::string upscale = "bilinear";  // or "fsr"
    int msaa = 0;                      // 0 off, 1 2x, 2 4x, 3 8x
    bool fxaa = false;
    double lod_bias = 1.0;
    int light_shadow_atlas = 4096;  // point and spot lights: none cast shadows, only recorded
    int sun_shadow_atlas = 2048;    // 16-bit depth
    bool soft_shadows = false;
    bool sun_shadows = true;
    std::optional<double> shadow_dist;  // none while the prologue keeps its own
    int shadow_splits = 4;
    bool ssao = false;
    bool glow = false;
    std::optional<double> far;  // none while the prologue or no player camera
    std::optional<double> fog_density;
    int lights = 8;  // real lights of the lamp pool
    // The renderer's cheaper light model ("low") and the lights one draw takes at most.
    bool simple_shading = false;
    int object_lights = 16;
    int fps_cap = 0;
    bool vsync = true;

    engine::json to_json() const;
};

// Where `apply` writes; every part may be missing (null), and is then left out.
struct GfxTargets {
    engine::render::RenderWorld* world = nullptr;  // quality and environment
    engine::render::Light3D* sun = nullptr;
    std::function<void(float far_m)> set_camera_far;  // the player camera's far plane
    std::function<void(int lights)> set_lamp_pool;
    engine::App* app = nullptr;  // the frame cap and vertical sync of the window loop
    bool prologue_active = false;
};

// The graphics quality of the device: detection with the tier tables and caps, the render
// scale, frame-rate cap and target in force, and their application to the renderer. One per
// program, made after the settings (which run the static `pick` on a first start).
class Gfx {
public:
    static constexpr const char* TIERS[] = {"low", "medium", "high", "ultra"};
    static constexpr double TUNE_WINDOW = 4.0;  // seconds of one measuring window
    static constexpr double WARM_UP = 6.0;      // seconds of play before the first window
    static constexpr double SCALE_MIN = 0.5;

    explicit Gfx(Settings& settings);

    // The level's display name ("Низко", ...); "Средне" for an unknown name.
    static std::string tier_ru(const std::string& tier);
    static int tier_index(const std::string& tier);  // 0..3; -1 for an unknown name
    // The tier tables by adapter name (any case).
    static std::string desktop_tier(const std::string& gpu);
    static std::string mobile_tier(const std::string& gpu);
    // The number of a desktop marker ("rtx", "gtx", "rx"): the first run of digits after it
    // when it has at least `min_digits` (its first four); -1 otherwise or without the marker.
    static int marker_number(const std::string& lower_name, const std::string& marker,
                             int min_digits);
    // The device record for these settings (mobile mode) and facts; writes nothing.
    static DeviceInfo detect(const Settings& settings, const DeviceFacts& facts);
    // Detects and stores the device keys, the level and automatic quality; saves when asked.
    // Sends no change notification.
    static DeviceInfo pick(Settings& settings, const DeviceFacts& facts, bool save = true);

    // `pick` for this device, keeping the record.
    DeviceInfo auto_pick(bool save = true);
    const DeviceInfo& info() const { return _info; }
    // "adapter · memory · cores · screen → level" for the settings screen; memory is left
    // out when unknown, the cores counted in Russian.
    std::string device_text() const;
    double render_scale() const;  // 0.5..1
    int fps_cap() const;          // 0: no cap
    int target_fps() const;
    double shadow_dist() const;
    double refresh_rate() const;  // of the display; 60 when unknown
    // The base the tuner and the scale may not pass: the preset's scale, in mobile mode with
    // automatic quality no more than the detected one.
    double top_scale() const;

    // Applies the effective preset to what the targets name; returns what it set.
    const GfxApplied& apply(const GfxTargets& targets);
    const GfxApplied& applied() const { return _applied; }
    // Sets the tuner's render scale: stores "autoScale", saves, and changes the world's scale
    // at once (to FSR upscaling below 0.99 unless mobile "low"). No change notification.
    void set_scale(double scale, engine::render::RenderWorld* world);

private:
    Settings& _settings;
    DeviceInfo _info;
    GfxApplied _applied;
};

}  // namespace game
