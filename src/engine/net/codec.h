#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace engine::net {

// The wire form of message arguments. A value is a JSON value (null, bool, integer, real,
// text, list, record, bytes); a list of 32-bit reals and the 3-vector, rotation and
// transform are written compactly by their own tags and read back as lists of numbers
// (a transform as a list of 7: position, then the rotation x, y, z, w).
enum class Tag : uint8_t {
    null = 0,
    false_ = 1,
    true_ = 2,
    integer = 3,   // zigzag varint
    real = 4,      // 8 bytes, little-endian
    text = 5,      // varint length, UTF-8 bytes
    list = 6,      // varint count, values
    record = 7,    // varint count, (text key, value) pairs
    bytes = 8,     // varint length, bytes
    f32_list = 9,  // varint count, 4 bytes each
    vec3 = 10,     // 3 x 4 bytes
    quat = 11,     // 4 x 4 bytes
    xform = 12,    // 7 x 4 bytes
};

// How much a reader accepts: anything beyond a limit makes the read fail, so a crafted
// message costs at most its own length in work and a bounded amount of memory.
struct Limits {
    int max_depth = 16;           // lists and records nested inside each other
    size_t max_text = 4096;       // bytes of one text or key
    size_t max_items = 8192;      // entries of one list or record
    size_t max_bytes = 1u << 20;  // bytes of one byte list
    size_t max_reals = 1u << 16;  // entries of one 32-bit real list
};

class Writer {
public:
    void u8(uint8_t v) { _buf.push_back(v); }
    void varint(uint64_t v);
    void integer(int64_t v);            // tagged
    void real(double v);                // tagged
    void text(std::string_view s);      // tagged
    void raw_text(std::string_view s);  // untagged: length and bytes
    void vec3(float x, float y, float z);
    void quat(float x, float y, float z, float w);
    void f32_list(std::span<const float> v);
    // Any JSON value; a non-finite real is written as null (JSON has none).
    void value(const json& v);

    const std::vector<uint8_t>& bytes() const { return _buf; }
    std::vector<uint8_t> take() { return std::move(_buf); }
    void clear() { _buf.clear(); }

private:
    void _raw_f32(float f);
    std::vector<uint8_t> _buf;
};

// Reads from a span it does not own. Every read returns false on short or malformed data
// and never reads past the end; after a failure the reader stays failed.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data, Limits limits = {})
        : _data(data), _limits(limits) {}

    bool u8(uint8_t& out);
    bool varint(uint64_t& out);
    bool raw_text(std::string& out);
    bool value(json& out);

    bool at_end() const { return _pos == _data.size(); }
    bool failed() const { return _failed; }
    size_t pos() const { return _pos; }

private:
    bool _value(json& out, int depth);
    bool _f32(float& out);
    bool _fail() { return (_failed = true, false); }

    std::span<const uint8_t> _data;
    Limits _limits;
    size_t _pos = 0;
    bool _failed = false;
};

// One message on the wire: its name, the peer it first came from (0: the transport's
// sender; set by the host when it passes a client's message on), the client it is for
// when it goes through the host to one other client, an order number per
// sender and name for unreliable messages (0 for reliable), and the argument list.
struct Frame {
    std::string name;
    int origin = 0;
    int to = 0;  // a client's message for one other client, which the host passes on

    uint32_t seq = 0;
    json args = json::array();
};

std::vector<uint8_t> encode_frame(const Frame& frame);
// False for anything but one whole frame whose arguments are a list within the limits.
bool decode_frame(std::span<const uint8_t> data, Frame& out, Limits limits = {});

}  // namespace engine::net
