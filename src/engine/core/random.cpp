/*
 * Expands one seed into four state words and derives the other draws from next_u64(), so equal
 * seeds and equal call order give equal results. crypto_random_bytes() is separate and ignores the
 * seed.
 */
#include "engine/core/random.h"

#include <sys/random.h>

#include <cerrno>

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Rng::reseed(uint64_t seed) {
    _seed = seed;
    uint64_t x = seed;
    // x advances on each call, so the four words differ and the state cannot be all zero, which
    // would make the generator return only zeros.
    for (auto& s : _s) s = splitmix(x);
}

uint64_t Rng::next_u64() {
    uint64_t result = rotl(_s[1] * 5, 7) * 9;
    uint64_t t = _s[1] << 17;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = rotl(_s[3], 45);
    return result;
}

double Rng::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly; the largest result is 1 - 2^-53,
    // never 1.
    return double(next_u64() >> 11) * 0x1.0p-53;
}

double Rng::range(double lo, double hi) {
    return lo + (hi - lo) * uniform();
}

int Rng::range_int(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened to 64 bits because hi - lo can overflow int. For -2 to 3 the span is 6, and
    // remainders 0 to 5 map to -2 to 3.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    return int(int64_t(lo) + int64_t(next_u64() % span));
}

bool crypto_random_bytes(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        // getrandom may fill only part of the request or be interrupted, so the loop continues
        // from done. On failure, out may be partly filled.
        ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace engine
