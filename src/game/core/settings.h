#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/scene/signal.h"

namespace game {

// Graphics values of one quality level; an absent value means "the reader's own default".
struct QualityPreset {
    std::optional<bool> shadows;
    std::optional<int> shadow_size;     // "shadowSize"
    std::optional<double> shadow_dist;  // "shadowDist"
    std::optional<bool> soft_shadows;   // "softShadows"
    std::optional<int> lights;
    std::optional<bool> ssao;
    std::optional<bool> bloom;
    std::optional<bool> mirror;
    std::optional<double> particles;
    std::optional<double> draw_fog;  // "drawFog"
    std::optional<double> far;       // camera far plane, metres
    std::optional<double> scale;     // 3D render scale
    std::optional<int> msaa;         // 0 off, 1 2x, 2 4x, 3 8x
    std::optional<bool> fxaa;
    std::optional<double> lod_bias;  // "lodBias"
    std::optional<double> grass_k;   // "grassK"

    // The value under its data key ("shadowSize", ...), null when absent or unknown.
    engine::json get(const std::string& key) const;
    engine::json to_json() const;  // present keys only
    // Every present value of `over` replaces this one's.
    void overlay(const QualityPreset& over);
};

// What the device reports; the graphics detection picks the quality from it.
// Headless runs report the adapter "none".
struct DeviceFacts {
    std::string gpu = "none";
    bool mobile_platform = false;  // Android, iOS, or a web build on them
    int cores = 0;
    double ram_gib = -1.0;
    int screen_w = 0, screen_h = 0;  // the display's mode, or the window's size without one
    double refresh_hz = 0;           // 0: unknown
};

// The player's settings: one dictionary (null means automatic), loaded from and saved whole
// to "settings.json" in the user folder on every change, with the quality presets derived
// from it. Keys found in the file without a default are kept and written back.
// Bad files never crash: a value of the wrong type takes the key's default, a number outside
// its slider's range is clamped into it (one log line each), and a file that is not a JSON
// object is set aside as "settings.json.bad" (or ".bad.1", ".bad.2", ...: an older copy is
// never replaced; one log line) and the defaults load.
class Settings {
public:
    static constexpr const char* PATH = "settings.json";
    // The automatic first-run pick: writes the device keys and the level, may save.
    using AutoPick = std::function<void(Settings&, const DeviceFacts&)>;

    // Loads the file and runs the automatic pick when the device needs one (the first run,
    // or a changed adapter while quality is automatic). A null `auto_pick` runs the device
    // detection's pick (`Gfx::pick`), which saves the file.
    Settings(const engine::Files& files, DeviceFacts device, AutoPick auto_pick = nullptr);

    // A numeric setting's range; `def` replaces a value that is not finite.
    struct NumberRange {
        const char* key;
        double lo, hi, def;
    };
    static const std::vector<NumberRange>& number_ranges();
    static const engine::json& defaults();
    static bool is_level(const std::string& name);  // "low", "medium", "high", "ultra"
    static QualityPreset desktop_preset(const std::string& level);  // "medium" for others
    static std::optional<QualityPreset> mobile_overrides(const std::string& level);

    // The stored value, null when absent (or automatic).
    const engine::json& g(const std::string& key) const;
    // Typed readers of the stored value; the default for null or a wrong type.
    double number(const std::string& key, double def) const;
    bool flag(const std::string& key, bool def) const;
    std::string text(const std::string& key, const std::string& def) const;

    // Stores the value ("quality" also resets "ssao" and "bloom" to automatic), saves, then
    // notifies `changed` with the key.
    void set_value(const std::string& key, const engine::json& value);
    // Writes the whole dictionary; false when it cannot be written (logged once until a save
    // works again). The file on disk is replaced whole or not at all.
    bool save() const;

    // Sets the quality level for this run only ("--quality="): the file keeps the stored
    // level until another level is set (through set_value or written into `s`). False for
    // an unknown level.
    bool set_run_level(const std::string& level);
    bool has_run_level() const;

    bool is_mobile_mode() const;
    QualityPreset quality_preset() const;  // a fresh copy each call
    // A graphics setting as in force now: the stored value, else the preset's; "ssao" and
    // "bloom" are false while "postOn" is false.
    engine::json effective(const std::string& name) const;

    // The whole dictionary; the settings screen may write keys directly, then call save().
    engine::json s = engine::json::object();
    const DeviceFacts& device() const { return _device; }

    // After a change: the key, or "*" when any setting may have changed.
    engine::Signal<const std::string&> changed;

private:
    void _load();
    void _clamp_numbers();

    const engine::Files& _files;
    DeviceFacts _device;
    mutable bool _save_failed = false;
    mutable std::optional<engine::json> _stored_level;  // the file's level under a run's level
    std::string _run_level;
};

}  // namespace game
