#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/io/json.h"
#include "sound_table.h"

namespace soundgen {

constexpr const char* MANIFEST_PATH = "assets/audio/manifest.json";
constexpr const char* OGG_DIR = "assets/audio/ogg";
constexpr const char* STAMP_PATH = "assets/audio/.soundgen_stamp";

uint64_t fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull);
inline uint64_t fnv1a(const std::string& s, uint64_t h = 1469598103934665603ull) {
    return fnv1a(s.data(), s.size(), h);
}

// The seed of one variant: a hash of the id and the variant index.
uint64_t seed_of(const std::string& id, int variant);

// Synthesises one variant and applies the common finish: DC removal, click-free ends for
// one-shots, trimming of the silent tail, and the level of the definition.
Sound render(const SoundDef& d, int variant);

// The manifest object {"sounds": {id: entry}} for the table.
engine::json manifest_of(const SoundTable& t);

struct GenerateResult {
    bool ok = false;
    bool skipped = false;  // the output was already up to date
    int files = 0;
};

// Writes every sound and the manifest under `out` (the game folder). Skips the work when the
// stamp there matches `version` and every file exists, unless `force`. Checks at the end that
// every id of the table has its files and its manifest entry.
GenerateResult generate(const SoundTable& t, const std::filesystem::path& out,
                        const std::string& version, bool force);

}  // namespace soundgen
