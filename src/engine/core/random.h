#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// A small seedable generator (xoshiro256**), the same draws on every platform and build.
class Rng {
public:
    explicit Rng(uint64_t seed = 0) { reseed(seed); }
    void reseed(uint64_t seed);

    uint64_t next_u64();
    double uniform();                    // [0, 1)
    double range(double lo, double hi);  // [lo, hi)
    int range_int(int lo, int hi);       // [lo, hi], inclusive; lo when hi < lo
    bool chance(double p) { return uniform() < p; }
    uint64_t seed() const { return _seed; }

private:
    uint64_t _s[4] = {};
    uint64_t _seed = 0;
};

// Bytes from the kernel's cryptographic source (getrandom). False when it fails.
bool crypto_random_bytes(std::span<uint8_t> out);

}  // namespace engine
