/*
 * Encodes a sound to Ogg Vorbis without touching the disk: libsndfile writes through the mem_
 * callbacks into one growing string, whose position they share. Once the encoder is closed, the
 * finished bytes are walked page by page to replace the stream serial and recompute each checksum.
 * A failure at any step that is checked yields nothing instead of partial bytes.
 */
#include "ogg_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace soundgen {

namespace {

// In-memory file for libsndfile's virtual I/O.
struct MemFile {
    std::string data;
    sf_count_t pos = 0;
};

sf_count_t mem_length(void* user) {
    return sf_count_t(static_cast<MemFile*>(user)->data.size());
}
// Clamps at the start but not at the end: a position past the data is allowed, and a later write
// fills the gap with zeros.
sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemFile*>(user);
    sf_count_t base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? f->pos
                                           : sf_count_t(f->data.size());
    f->pos = std::max<sf_count_t>(0, base + offset);
    return f->pos;
}
// Returns a short count near the end of the data and 0 at or past it.
sf_count_t mem_read(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemFile*>(user);
    sf_count_t avail = std::max<sf_count_t>(0, sf_count_t(f->data.size()) - f->pos);
    sf_count_t n = std::min(count, avail);
    if (n > 0) std::memcpy(ptr, f->data.data() + f->pos, size_t(n));
    f->pos += n;
    return n;
}
sf_count_t mem_write(const void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemFile*>(user);
    size_t end = size_t(f->pos + count);
    if (f->data.size() < end) f->data.resize(end);
    std::memcpy(f->data.data() + f->pos, ptr, size_t(count));
    f->pos += count;
    return count;
}
sf_count_t mem_tell(void* user) {
    return static_cast<MemFile*>(user)->pos;
}

// CRC with the high bit first, starting from 0 and with no final inversion, so the common
// reflected CRC-32 routines give other values.
uint32_t ogg_crc(const unsigned char* p, size_t n) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ p[i]];
    return crc;
}

}  // namespace

// Edits in place, so pages before a malformed one are already changed when this returns false.
bool set_ogg_serial(std::string& bytes, uint32_t serial) {
    size_t pos = 0;
    bool any = false;
    while (pos + 27 <= bytes.size()) {
        auto* p = reinterpret_cast<unsigned char*>(bytes.data() + pos);
        if (std::memcmp(p, "OggS", 4) != 0) return false;
        size_t nseg = p[26];
        if (pos + 27 + nseg > bytes.size()) return false;
        // The body length is the sum of the segment table: two entries of 255 and 10 give 265, so
        // the page takes 27 + 2 + 265 = 294 bytes.
        size_t body = 0;
        for (size_t i = 0; i < nseg; ++i) body += p[27 + i];
        size_t len = 27 + nseg + body;
        if (pos + len > bytes.size()) return false;
        for (int i = 0; i < 4; ++i) p[14 + i] = (serial >> (8 * i)) & 0xff;
        // The checksum covers the whole page with its own field taken as zero.
        std::memset(p + 22, 0, 4);
        uint32_t crc = ogg_crc(p, len);
        for (int i = 0; i < 4; ++i) p[22 + i] = (crc >> (8 * i)) & 0xff;
        pos += len;
        any = true;
    }
    // Empty input fails, as do leftover bytes too few for a header.
    return any && pos == bytes.size();
}

std::optional<std::string> encode_ogg(const Sound& s, uint32_t serial, double quality) {
    SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    MemFile file;
    SF_INFO info{};
    info.samplerate = dsp::RATE;
    info.channels = s.stereo() ? 2 : 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf) return std::nullopt;
    sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    size_t frames = s.left.size();
    std::vector<float> inter(frames * size_t(info.channels));
    for (size_t i = 0; i < frames; ++i) {
        if (info.channels == 2) {
            inter[2 * i] = std::clamp(s.left[i], -1.0f, 1.0f);
            // A right channel shorter than the left is padded with silence; a longer one is cut.
            inter[2 * i + 1] = std::clamp(i < s.right.size() ? s.right[i] : 0.0f, -1.0f, 1.0f);
        } else {
            inter[i] = std::clamp(s.left[i], -1.0f, 1.0f);
        }
    }
    sf_count_t wrote = sf_writef_float(sf, inter.data(), sf_count_t(frames));
    // Closing flushes the last pages into the buffer, so it must come before the serial is
    // rewritten.
    sf_close(sf);
    if (wrote != sf_count_t(frames)) return std::nullopt;
    // The encoder picks a time-based stream serial; a fixed one makes the bytes repeatable.
    if (!set_ogg_serial(file.data, serial)) return std::nullopt;
    return std::move(file.data);
}

}  // namespace soundgen
