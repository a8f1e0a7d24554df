/*
 * Turns messages into bytes and back. encode_frame writes a frame's fields through one Writer, and
 * decode_frame reads them in that same order through a Reader, so a change to one side needs the
 * matching change in the other. The Writer appends to its buffer and applies no limits; the Reader
 * checks lengths and counts against its limits and the bytes left before it uses them. A failed
 * read sets a flag that makes later reads fail too, so callers can chain reads and stop at the
 * first false.
 */
#include "engine/net/codec.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace engine::net {

namespace {

constexpr size_t MAX_NAME = 64;  // bytes of a message name
// Bounds both origin and to in decode_frame, so the later casts to int cannot overflow.
constexpr uint64_t MAX_ORIGIN = 1u << 20;

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
uint64_t zigzag(int64_t v) {
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}

int64_t unzigzag(uint64_t v) {
    return int64_t(v >> 1) ^ -int64_t(v & 1);
}

}  // namespace

void Writer::varint(uint64_t v) {
    // Seven bits go out at a time, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC 0x02.
    while (v >= 0x80) {
        _buf.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    _buf.push_back(uint8_t(v));
}

void Writer::integer(int64_t v) {
    u8(uint8_t(Tag::integer));
    varint(zigzag(v));
}

void Writer::real(double v) {
    if (!std::isfinite(v)) return u8(uint8_t(Tag::null));
    u8(uint8_t(Tag::real));
    uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) _buf.push_back(uint8_t(bits >> (8 * i)));
}

void Writer::raw_text(std::string_view s) {
    varint(s.size());
    _buf.insert(_buf.end(), s.begin(), s.end());
}

void Writer::text(std::string_view s) {
    u8(uint8_t(Tag::text));
    raw_text(s);
}

void Writer::_raw_f32(float f) {
    // A non-finite number goes out as 0, because Reader::_f32 refuses one and the receiver would
    // then lose the whole frame.
    uint32_t bits = std::bit_cast<uint32_t>(std::isfinite(f) ? f : 0.0f);
    for (int i = 0; i < 4; ++i) _buf.push_back(uint8_t(bits >> (8 * i)));
}

void Writer::vec3(float x, float y, float z) {
    u8(uint8_t(Tag::vec3));
    for (float f : {x, y, z}) _raw_f32(f);
}

void Writer::quat(float x, float y, float z, float w) {
    u8(uint8_t(Tag::quat));
    for (float f : {x, y, z, w}) _raw_f32(f);
}

void Writer::f32_list(std::span<const float> v) {
    u8(uint8_t(Tag::f32_list));
    varint(v.size());
    for (float f : v) _raw_f32(f);
}

// Recurses through lists and records without a depth check, so a value nested deeper than the
// receiver's max_depth is written here but refused there. Arrays are written entry by entry with
// their own tags; the compact forms come from calling vec3, quat or f32_list directly.
void Writer::value(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            u8(uint8_t(Tag::null));
            break;
        case json::value_t::boolean:
            u8(uint8_t(v.get<bool>() ? Tag::true_ : Tag::false_));
            break;
        case json::value_t::number_integer:
            integer(v.get<int64_t>());
            break;
        case json::value_t::number_unsigned: {
            uint64_t u = v.get<uint64_t>();
            // Above INT64_MAX the signed form has no room, so the number goes out as a real and
            // may lose its low digits.
            if (u > uint64_t(INT64_MAX))
                real(double(u));
            else
                integer(int64_t(u));
            break;
        }
        case json::value_t::number_float:
            real(v.get<double>());
            break;
        case json::value_t::string:
            text(v.get_ref<const std::string&>());
            break;
        case json::value_t::array:
            u8(uint8_t(Tag::list));
            varint(v.size());
            for (const auto& e : v) value(e);
            break;
        case json::value_t::object:
            u8(uint8_t(Tag::record));
            varint(v.size());
            for (auto it = v.begin(); it != v.end(); ++it) {
                raw_text(it.key());
                value(it.value());
            }
            break;
        case json::value_t::binary: {
            const auto& b = v.get_binary();
            u8(uint8_t(Tag::bytes));
            varint(b.size());
            _buf.insert(_buf.end(), b.begin(), b.end());
            break;
        }
    }
}

bool Reader::u8(uint8_t& out) {
    if (_failed || _pos >= _data.size()) return _fail();
    out = _data[_pos++];
    return true;
}

bool Reader::varint(uint64_t& out) {
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t b;
        if (!u8(b)) return false;
        out |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return _fail();  // more than ten bytes: no varint of ours
}

bool Reader::raw_text(std::string& out) {
    uint64_t n;
    if (!varint(n)) return false;
    // _pos never passes the end, so the subtraction cannot wrap; comparing n with what is left,
    // rather than adding it to _pos, keeps a huge n from overflowing.
    if (n > _limits.max_text || n > _data.size() - _pos) return _fail();
    out.assign(reinterpret_cast<const char*>(_data.data() + _pos), size_t(n));
    _pos += size_t(n);
    return true;
}

bool Reader::_f32(float& out) {
    if (_failed || _data.size() - _pos < 4) return _fail();
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(_data[_pos + i]) << (8 * i);
    _pos += 4;
    out = std::bit_cast<float>(bits);
    if (!std::isfinite(out)) return _fail();
    return true;
}

bool Reader::value(json& out) {
    return _value(out, 0);
}

// depth counts the lists and records around this value. With max_depth 16 the outermost list is at
// depth 0 and sixteen can nest; a seventeenth fails. On failure out may hold a partly built value.
bool Reader::_value(json& out, int depth) {
    uint8_t tag;
    if (!u8(tag)) return false;
    switch (Tag(tag)) {
        case Tag::null:
            out = nullptr;
            return true;
        case Tag::false_:
            out = false;
            return true;
        case Tag::true_:
            out = true;
            return true;
        case Tag::integer: {
            uint64_t z;
            if (!varint(z)) return false;
            out = unzigzag(z);
            return true;
        }
        case Tag::real: {
            if (_data.size() - _pos < 8) return _fail();
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits |= uint64_t(_data[_pos + i]) << (8 * i);
            _pos += 8;
            double d = std::bit_cast<double>(bits);
            if (!std::isfinite(d)) return _fail();
            out = d;
            return true;
        }
        case Tag::text: {
            std::string s;
            if (!raw_text(s)) return false;
            out = std::move(s);
            return true;
        }
        case Tag::list:
        case Tag::record: {
            if (depth >= _limits.max_depth) return _fail();
            uint64_t n;
            if (!varint(n)) return false;
            // Each entry takes at least one byte: a count beyond what is left is a lie.
            if (n > _limits.max_items || n > _data.size() - _pos) return _fail();
            if (Tag(tag) == Tag::list) {
                out = json::array();
                for (uint64_t i = 0; i < n; ++i) {
                    json e;
                    if (!_value(e, depth + 1)) return false;
                    out.push_back(std::move(e));
                }
            } else {
                out = json::object();
                for (uint64_t i = 0; i < n; ++i) {
                    std::string key;
                    json e;
                    if (!raw_text(key) || !_value(e, depth + 1)) return false;
                    // A key that occurs twice keeps its last value.
                    out[key] = std::move(e);
                }
            }
            return true;
        }
        case Tag::bytes: {
            uint64_t n;
            if (!varint(n)) return false;
            if (n > _limits.max_bytes || n > _data.size() - _pos) return _fail();
            out =
                json::binary(std::vector<uint8_t>(_data.begin() + _pos, _data.begin() + _pos + n));
            _pos += size_t(n);
            return true;
        }
        case Tag::f32_list:
        case Tag::vec3:
        case Tag::quat:
        case Tag::xform: {
            uint64_t n = Tag(tag) == Tag::vec3 ? 3 : Tag(tag) == Tag::quat ? 4 : 7;
            if (Tag(tag) == Tag::f32_list) {
                if (depth >= _limits.max_depth) return _fail();
                if (!varint(n)) return false;
                // Dividing what is left by four avoids the overflow that n * 4 could have.
                if (n > _limits.max_reals || n > (_data.size() - _pos) / 4) return _fail();
            }
            out = json::array();
            for (uint64_t i = 0; i < n; ++i) {
                float f;
                if (!_f32(f)) return false;
                out.push_back(f);
            }
            return true;
        }
    }
    return _fail();
}

std::vector<uint8_t> encode_frame(const Frame& frame) {
    Writer w;
    w.raw_text(frame.name);
    // A negative number cast to unsigned would become huge and be refused by decode_frame, so it
    // is sent as 0.
    w.varint(uint64_t(std::max(frame.origin, 0)));
    w.varint(uint64_t(std::max(frame.to, 0)));
    w.varint(frame.seq);
    w.value(frame.args.is_array() ? frame.args : json::array());
    return w.take();
}

// On failure out may already have a new name or new args, while origin, to and seq change on
// success alone.
bool decode_frame(std::span<const uint8_t> data, Frame& out, Limits limits) {
    Reader r(data, limits);
    uint64_t origin, to, seq;
    // raw_text alone would allow a name of up to max_text bytes, so the tighter bound is checked
    // here. encode_frame does not check it: a 65-byte name is written but refused on arrival.
    if (!r.raw_text(out.name) || out.name.empty() || out.name.size() > MAX_NAME) return false;
    if (!r.varint(origin) || origin > MAX_ORIGIN || !r.varint(to) || to > MAX_ORIGIN ||
        !r.varint(seq) || seq > UINT32_MAX)
        return false;
    if (!r.value(out.args) || !out.args.is_array() || !r.at_end()) return false;
    out.origin = int(origin);
    out.to = int(to);
    out.seq = uint32_t(seq);
    return true;
}

}  // namespace engine::net
