/*
 * Turns a table of sound recipes into Ogg files, a manifest and a stamp that lets an unchanged run
 * be skipped. generate compares the stamp first, then worker threads render and encode each
 * variant into its own job slot, and the calling thread writes the results. The output is read
 * back for checking before the stamp is written, so the stamp has to stay the last step. File
 * names come from variant_files throughout, which keeps the manifest, the writer and the checks in
 * agreement.
 */
#include "generator.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "ogg_writer.h"

namespace soundgen {

namespace fs = std::filesystem;

// The build runs other jobs beside this one: a few workers are enough.
constexpr unsigned MAX_WORKERS = 4;

// h is the starting state, so hashes can be chained: generate feeds the hash of the version into
// that of the manifest. The product wraps modulo 2^64, and n = 0 returns h unchanged.
uint64_t fnv1a(const void* data, size_t n, uint64_t h) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Variants count from 0 here, as in "foley/pen#0". Renaming an id changes its seed and therefore
// its sound.
uint64_t seed_of(const std::string& id, int variant) {
    return fnv1a(id + "#" + std::to_string(variant));
}

// File suffixes count from 1 although variants count from 0: three variants of "foley/whoosh" end
// in _1, _2 and _3. A single variant uses the bare id.
std::vector<std::string> variant_files(const SoundDef& d) {
    if (d.variants <= 1) return {d.id};
    std::vector<std::string> out;
    for (int i = 1; i <= d.variants; ++i) out.push_back(d.id + "_" + std::to_string(i));
    return out;
}

namespace {

double peak_of(const Sound& s) {
    return std::max(dsp::peak(s.left), dsp::peak(s.right));
}

double rms_of(const Sound& s) {
    if (!s.stereo()) return dsp::rms(s.left);
    double a = dsp::rms(s.left), b = dsp::rms(s.right);
    // Averages the power of the channels, not their levels: 0.3 and 0.4 give about 0.354.
    return std::sqrt(0.5 * (a * a + b * b));
}

void each_channel(Sound& s, const std::function<void(dsp::Mono&)>& fn) {
    fn(s.left);
    if (s.stereo()) fn(s.right);
}

}  // namespace

Sound render(const SoundDef& d, int variant) {
    dsp::Rng rng(seed_of(d.id, variant));
    Sound s = d.make(rng, variant);
    // An empty recipe result becomes 50 ms of silence, so the later steps have samples to work on.
    if (s.left.empty()) s.left = dsp::silence(0.05);
    if (s.stereo() && s.right.size() != s.left.size()) s.right.resize(s.left.size(), 0.0f);
    if (!d.loop) {
        // A loop is made seamless by its recipe; a one-shot gets clean ends here.
        each_channel(s, [](dsp::Mono& m) { dsp::remove_dc(m); });
        // Each channel is trimmed as a copy to find its length, then both are cut to the longer
        // one; trimming in place could leave them unequal. The offset is removed beforehand
        // because it could hold a silent tail above the threshold.
        size_t keep = 0;
        each_channel(s, [&](dsp::Mono& m) {
            dsp::Mono t = m;
            dsp::trim_tail(t, -62.0, 0.03);
            keep = std::max(keep, t.size());
        });
        each_channel(s, [&](dsp::Mono& m) {
            m.resize(keep);
            dsp::fade_in(m, 0.0015);
            // The fade is at most a fifth of the sound: 0.05 s gets 10 ms, not 30.
            dsp::fade_out(m, std::min(0.03, dsp::seconds_of(m) * 0.2));
        });
    }
    // Measured after trimming and fading, since both can change the levels. Silence returns early,
    // which avoids dividing by zero.
    double p = peak_of(s);
    if (p <= 0) return s;
    double g = d.level == Level::peak ? dsp::db_to_gain(d.level_db) / p
                                      : dsp::db_to_gain(d.level_db) / std::max(1e-9, rms_of(s));
    // The encoder overshoots sharp peaks a little: keep headroom below full scale.
    g = std::min(g, dsp::db_to_gain(-1.5) / p);
    // One gain for both channels preserves the stereo balance.
    each_channel(s, [&](dsp::Mono& m) { dsp::scale(m, g); });
    return s;
}

// This text also feeds the stamp. An edit to a recipe's code or level does not show here, so it
// reaches the stamp only through version.
engine::json manifest_of(const SoundTable& t) {
    engine::json sounds = engine::json::object();
    for (const SoundDef& d : t.defs()) {
        sounds[d.id] = {
            {"files", variant_files(d)}, {"cat", d.cat}, {"loop", d.loop}, {"ref", d.ref},
            {"pitch", d.pitch},          {"vol", d.vol}};
    }
    return engine::json{{"sounds", sounds}};
}

namespace {

fs::path file_path(const fs::path& out, const std::string& name) {
    return out / OGG_DIR / (name + ".ogg");
}

// Tests presence only, not content. A file system error counts as missing and leads to
// regeneration.
bool all_files_exist(const SoundTable& t, const fs::path& out) {
    std::error_code ec;
    if (!fs::exists(out / MANIFEST_PATH, ec)) return false;
    for (const SoundDef& d : t.defs())
        for (const std::string& f : variant_files(d))
            if (!fs::exists(file_path(out, f), ec)) return false;
    return true;
}

bool write_bytes(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    // Ids contain slashes, so subdirectories are needed. An error here is left to show up as a
    // failed write.
    fs::create_directories(path.parent_path(), ec);
    return engine::write_text_file_atomic(path, bytes);
}

// Every id has its manifest entry, and every file of it exists, is not empty and is Ogg.
bool check_output(const SoundTable& t, const fs::path& out) {
    auto manifest = engine::load_json_file(out / MANIFEST_PATH);
    if (!manifest) {
        log_error("soundgen", "manifest was not written");
        return false;
    }
    const engine::json& sounds = engine::js::obj(*manifest, "sounds");
    // The loop carries on after a failure so that one run logs every problem.
    bool ok = true;
    for (const SoundDef& d : t.defs()) {
        if (!engine::js::has(sounds, d.id)) {
            log_error("soundgen", "no manifest entry for '%s'", d.id.c_str());
            ok = false;
        }
        for (const std::string& f : variant_files(d)) {
            auto bytes = engine::read_text_file(file_path(out, f));
            // "OggS" is the marker that opens an Ogg page.
            if (!bytes || bytes->size() < 64 || bytes->compare(0, 4, "OggS") != 0) {
                log_error("soundgen", "sound '%s' was not written", f.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

GenerateResult generate(const SoundTable& t, const fs::path& out, const std::string& version,
                        bool force) {
    GenerateResult res;
    engine::json manifest = manifest_of(t);
    std::string manifest_text = manifest.dump(2) + "\n";
    char stamp_buf[32];
    std::snprintf(stamp_buf, sizeof(stamp_buf), "%016llx",
                  static_cast<unsigned long long>(fnv1a(manifest_text, fnv1a(version))));
    std::string stamp = stamp_buf;

    if (!force) {
        auto old = engine::read_text_file(out / STAMP_PATH);
        if (old && *old == stamp && all_files_exist(t, out)) {
            res.ok = true, res.skipped = true;
            return res;
        }
    }
    // Every variant is independent and seeded by its own id, so they are made on a few worker
    // threads and the bytes do not depend on the order in which they finish.
    struct Job {
        // Points into the table, which must stay alive and unchanged until the workers have
        // joined.
        const SoundDef* def;
        int variant;
        std::string file;
        std::optional<std::string> bytes;
    };
    std::vector<Job> jobs;
    for (const SoundDef& d : t.defs()) {
        std::vector<std::string> files = variant_files(d);
        for (int v = 0; v < int(files.size()); ++v)
            jobs.push_back({&d, v, files[size_t(v)], std::nullopt});
    }
    bool profile = std::getenv("SOUNDGEN_PROFILE") != nullptr;
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands out each index once and jobs is not resized meanwhile, so
        // workers touch separate elements and need no lock.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& j = jobs[i];
            auto t0 = std::chrono::steady_clock::now();
            Sound s = render(*j.def, j.variant);
            auto t1 = std::chrono::steady_clock::now();
            j.bytes = encode_ogg(s, uint32_t(seed_of(j.def->id, j.variant) & 0x7fffffff));
            if (profile)
                std::fprintf(
                    stderr, "%-28s synth %6.1f ms  encode %6.1f ms  %5.2f s\n", j.file.c_str(),
                    std::chrono::duration<double, std::milli>(t1 - t0).count(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1)
                        .count(),
                    dsp::seconds_of(s.left));
        }
    };
    // hardware_concurrency may return 0 when unknown; the clamp makes that 1.
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_WORKERS);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too.
    for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    // The results may be read only after this join.
    for (std::thread& th : pool) th.join();
    for (const Job& j : jobs) {
        if (!j.bytes || !write_bytes(file_path(out, j.file), *j.bytes)) {
            log_error("soundgen", "cannot write sound '%s'", j.file.c_str());
            return res;
        }
        ++res.files;
    }
    if (!write_bytes(out / MANIFEST_PATH, manifest_text)) {
        log_error("soundgen", "cannot write the manifest");
        return res;
    }
    res.ok = check_output(t, out);
    // Written only after the check passes. A failure to write it is ignored, as it costs just
    // another full run.
    if (res.ok) write_bytes(out / STAMP_PATH, stamp);
    return res;
}

}  // namespace soundgen
