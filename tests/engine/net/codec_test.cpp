/*
 * Checks that values and frames written by the codec come back equal, and that malformed,
 * oversized or too deeply nested bytes make the reader return false. One mixed sample serves both
 * as the exact round trip and as raw material for random damage. Broken inputs are mostly put
 * together by hand from tags, since each has to break a chosen rule.
 */
#include "engine/net/codec.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"

using engine::json;
using namespace engine::net;

namespace {

// 123456789012345 needs more than 32 bits, and the reals are exact in binary, so the round trip
// can be compared with plain equality. The empty list inside nested lists covers a count of zero.
json sample() {
    return json::array({nullptr, true, false, -7, 123456789012345LL, 0.25, "Бомж 2",
                        json::array({1, json::array({2, json::array()})}),
                        json::object({{"nick", "x"}, {"ready", true}, {"pos", {1.5, -2.0, 3.0}}}),
                        json::binary({1, 2, 3})});
}

std::vector<uint8_t> encode(const json& v) {
    Writer w;
    w.value(v);
    return w.take();
}

}  // namespace

TEST(Codec, round_trips_every_value_kind_and_frames) {
    json v = sample();
    json back;
    auto bytes = encode(v);
    Reader r(bytes);
    ASSERT_TRUE(r.value(back));
    // A successful read alone would also pass with bytes left over; this shows that the value's
    // length was read exactly.
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(back, v);

    Frame f{"rpc_chat", 3, 0, 9, json::array({"привет"})};
    Frame g;
    ASSERT_TRUE(decode_frame(encode_frame(f), g));
    EXPECT_EQ(g.name, "rpc_chat");
    EXPECT_EQ(g.origin, 3);
    EXPECT_EQ(g.seq, 9u);
    EXPECT_EQ(g.args, f.args);
}

TEST(Codec, compact_reals_read_back_as_lists_and_refuse_non_finite) {
    Writer w;
    w.vec3(1, 2, 3);
    // The reals are stored as floats and read back as doubles. Values such as 0.5 and -1 are exact
    // in both, so the comparisons below need no tolerance.
    std::vector<float> list = {0.5f, -1.0f};
    w.f32_list(list);
    auto bytes = w.take();
    Reader r(bytes);
    json a, b;
    ASSERT_TRUE(r.value(a));
    ASSERT_TRUE(r.value(b));
    EXPECT_EQ(a, json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(b, json::array({0.5, -1.0}));

    // A NaN written as a tagged real is refused by the reader.
    std::vector<uint8_t> nan = {uint8_t(Tag::real), 0, 0, 0, 0, 0, 0, 0xf8, 0x7f};
    json out;
    // The eight bytes after the tag are a little-endian double with the pattern
    // 0x7FF8000000000000, a quiet NaN.
    EXPECT_FALSE(Reader(nan).value(out));
    // And a non-finite value written from JSON goes out as null.
    Writer n;
    n.real(std::numeric_limits<double>::infinity());
    EXPECT_EQ(n.bytes(), std::vector<uint8_t>{uint8_t(Tag::null)});
}

TEST(Codec, refuses_what_passes_the_limits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> deep;
    // Each turn adds one level: a list tag and a count of 1. The null after the loop is the
    // innermost element; without it the input would fail for being cut short, not for its depth.
    for (int i = 0; i < 17; ++i) deep.insert(deep.end(), {uint8_t(Tag::list), 1});
    deep.push_back(uint8_t(Tag::null));
    std::vector<uint8_t> ok16;
    for (int i = 0; i < 16; ++i) ok16.insert(ok16.end(), {uint8_t(Tag::list), 1});
    ok16.push_back(uint8_t(Tag::null));
    json out;
    ASSERT_TRUE(Reader(ok16).value(out)) << "16 levels are allowed";

    // The lengths are claims that the data does not meet: the text announces 5 bytes and has 2,
    // and the f32 list announces 100 reals but has bytes for one.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"nesting 17", deep},
        {"text longer than its bytes", {uint8_t(Tag::text), 5, 'a', 'b'}},
        {"list count beyond the data", {uint8_t(Tag::list), 0xff, 0xff, 0x03, 0}},
        {"short real", {uint8_t(Tag::real), 1, 2, 3}},
        {"unknown tag", {200}},
        {"endless varint",
         {uint8_t(Tag::integer), 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"short vec3", {uint8_t(Tag::vec3), 0, 0, 0, 0}},
        {"f32 list beyond the data", {uint8_t(Tag::f32_list), 100, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_FALSE(Reader(c.bytes).value(out)) << c.what;

    std::string big(5000, 'x');
    Writer w;
    // The text limit is tested on the reading side, with 5000 bytes put through a Writer first.
    w.text(big);
    EXPECT_FALSE(Reader(w.bytes()).value(out)) << "text over 4096 bytes";

    Frame f{"rpc_x", 0, 0, 0, json::array()};
    auto bytes = encode_frame(f);
    // The frame is valid up to here, so the extra byte is the sole reason for the refusal.
    bytes.push_back(0);
    Frame g;
    EXPECT_FALSE(decode_frame(bytes, g)) << "trailing bytes";
    EXPECT_FALSE(decode_frame({}, g));
}

// Seeded mutations of real frames: every read either succeeds or fails, never reads past
// the end (the sanitizer run checks that) and never throws.
TEST(Codec, survives_a_seeded_mutation_loop) {
    // A fixed seed repeats the same edits in each run, so a failure can be reproduced.
    engine::Rng rng(34);
    std::vector<std::vector<uint8_t>> seeds = {
        encode_frame({"rpc_players", 0, 0, 0, json::array({sample(), json::object()})}),
        encode_frame({"rpc_pl", 2, 0, 17, json::array({json::array({1.0, 2.0, 3.0}), 0.5, 4})}),
        encode(sample()),
    };
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> b = seeds[size_t(i) % seeds.size()];
        int edits = rng.range_int(1, 6);
        // A cut at position 0 empties the buffer. The loop must then stop, since the index range
        // below would run from 0 to -1.
        for (int e = 0; e < edits && !b.empty(); ++e) {
            size_t at = size_t(rng.range_int(0, int(b.size()) - 1));
            switch (rng.range_int(0, 3)) {
                case 0:
                    b[at] = uint8_t(rng.next_u64());
                    break;
                case 1:
                    b.erase(b.begin() + long(at));
                    break;
                case 2:
                    b.insert(b.begin() + long(at), uint8_t(rng.next_u64()));
                    break;
                case 3:
                    b.resize(at);
                    break;
            }
        }
        Frame f;
        if (decode_frame(b, f)) ++decoded;
        json v;
        // The same damaged bytes are also read as a bare value, because a frame that fails early
        // would leave the value reader untested.
        Reader r(b);
        (void)r.value(v);
    }
    // Guards the test itself: if no damaged frame decoded, the loop would have exercised refusals
    // alone.
    EXPECT_GT(decoded, 0);
}
