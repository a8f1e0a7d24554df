/*
 * Checks that equal seeds give equal draws, that ranges hold at their ends, and that the crypto
 * source fills its buffer.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <array>

using engine::Rng;

TEST(Rng, same_seed_same_draws_and_ranges_hold) {
    Rng a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        uint64_t x = a.next_u64();
        EXPECT_EQ(x, b.next_u64());
        differs |= x != c.next_u64();
        int r = a.range_int(-2, 3);
        // b must make the same calls as a, or the next comparison would be out of step.
        b.range_int(-2, 3);
        EXPECT_GE(r, -2);
        EXPECT_LE(r, 3);
        double u = a.uniform();
        b.uniform();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range_int(5, 5), 5);
    EXPECT_EQ(a.range_int(5, 1), 5);
}

TEST(Rng, crypto_bytes_fill) {
    std::array<uint8_t, 64> buf{};
    ASSERT_TRUE(engine::crypto_random_bytes(buf));
    int nonzero = 0;
    for (auto v : buf) nonzero += v != 0;
    // About 1 random byte in 256 is zero, so a filled buffer passes 40 of 64 with ease.
    EXPECT_GT(nonzero, 40);
}
