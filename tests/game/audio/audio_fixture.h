/*
 * Builds a throwaway game folder on disk and runs the real game::Audio service on it with a mixer
 * that tests can inspect. A test passes the manifest entries, the constructor writes a tone for
 * each listed file and then the manifest, and make() starts the service last so that it finds
 * them. From then on frames() moves time forward, and voices_of and bus_db read the result from
 * the mixer. Settings come from a map that the test may edit.
 */
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <cmath>
#include <numbers>

#include "engine/audio/clip.h"
#include "engine/audio/effects.h"
#include "engine/audio/mixer.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/audio/audio.h"

namespace audio_test {

namespace fs = std::filesystem;

// The file of an id in the fixture: "impact/wood" -> "impact_wood".
inline std::string file_of(const std::string& id) {
    // Slashes are replaced so that an id such as "amb/yard" gives a flat file name and not a
    // subfolder.
    std::string f = id;
    for (char& c : f)
        if (c == '/') c = '_';
    return f;
}

// Mono 16-bit samples of a 330 Hz sine, at about half of full scale. The length is rounded down to
// whole samples: 0.5 s at 22050 gives 11025.
inline std::string tone_wav(double seconds, int rate = 22050) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(16000 * std::sin(2 * std::numbers::pi * 330 * double(i) / rate));
    return engine::audio::encode_wav(s, 1, rate);
}

// A fresh game folder with a manifest and one short tone per sound file, and an Audio
// service over a null-backend mixer.
class AudioFixture {
public:
    explicit AudioFixture(const engine::json& sounds, double seconds = 0.5, uint64_t seed = 7)
        : rng(seed) {
        // The counter keeps folders apart when one test holds several fixtures, and the process id
        // does so for test programs running side by side.
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("valmora_audio_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/audio/ogg");
        std::string wav = tone_wav(seconds);
        // Only names under "files" get a tone. Paths under "user" are left for the test to create.
        // The bytes are WAV although the name ends in .ogg, so loading depends on the content, not
        // the extension.
        for (auto it = sounds.begin(); it != sounds.end(); ++it)
            for (const auto& f : engine::js::arr(it.value(), "files"))
                write(("assets/audio/ogg/" + engine::js::as_str(f) + ".ogg"), wav);
        write("assets/audio/manifest.json", engine::json{{"sounds", sounds}}.dump());
        make();
    }
    // A folder without writing a manifest (for bad-manifest cases).
    AudioFixture(std::nullptr_t, const std::string& manifest_text) : rng(7) {
        // There is no counter in this name, so two such fixtures must not be alive at once in one
        // process: the second would wipe the folder of the first.
        dir = fs::temp_directory_path() / ("valmora_audio_bad_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/audio");
        // Empty text writes no file at all, which is the case of a missing manifest.
        if (!manifest_text.empty()) write("assets/audio/manifest.json", manifest_text);
        make();
    }
    ~AudioFixture() {
        // The service goes first, so that it is no longer running when its folder is deleted.
        audio.reset();
        fs::remove_all(dir);
    }

    void write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((dir / rel).parent_path());
        engine::write_text_file_atomic(dir / rel, bytes);
    }
    void make() {
        files = engine::Files(dir, dir / "user");
        // The callback captures this, so the fixture must stay where it was built. A setting
        // absent from the map counts as 1.0, full volume.
        audio = std::make_unique<game::Audio>(files, rng, mixer, [this](const std::string& k) {
            auto it = settings.find(k);
            return it == settings.end() ? 1.0 : it->second;
        });
    }
    // Time passes only here or through a direct update call, so tests do not wait: frames(60) is
    // one second.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) audio->update(dt);
    }
    // Live mixer voices playing the file of `id`.
    std::vector<engine::audio::VoiceInfo> voices_of(const std::string& id) const {
        // Voices that are fading out are included while the mixer still holds them; check stopping
        // to tell them apart.
        std::vector<engine::audio::VoiceInfo> out;
        for (auto& v : mixer.voices())
            if (v.clip && v.clip->name() == file_of(id)) out.push_back(v);
        return out;
    }
    float bus_db(const char* name) const { return mixer.bus_volume_db(mixer.find_bus(name)); }
    std::string bus_name(engine::audio::BusId b) const { return mixer.bus_name(b); }

    fs::path dir;
    engine::Files files;
    engine::Rng rng;
    engine::audio::Mixer mixer;
    std::map<std::string, double> settings;
    // Declared last and so destroyed first, before the files, random generator, mixer and settings
    // it was built on.
    std::unique_ptr<game::Audio> audio;
};

// A manifest entry with one file named after the id.
inline engine::json entry(const std::string& id, engine::json extra = engine::json::object()) {
    // Replaces any "files" in extra; other keys such as loop or vol are kept.
    extra["files"] = {file_of(id)};
    return extra;
}

}  // namespace audio_test
