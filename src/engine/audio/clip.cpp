/*
 * Turns encoded sound into 16-bit interleaved clips of one or two channels, and writes such
 * samples back out as WAV. Files and byte strings both end up in the span decoder, which lets
 * libsndfile read from memory through callbacks. The decoded samples then pass through
 * Clip::from_samples, which checks the format. Failures give a null clip, with a warning from the
 * decoding and loading functions.
 */
#include "engine/audio/clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine::audio {

// The frame count divides by channels, so it must not be zero. It reads _samples because s has
// been moved from, which requires _samples to be declared before _frames.
Clip::Clip(std::vector<int16_t> s, int channels, int rate, std::string name)
    : _samples(std::move(s)),
      _channels(channels),
      _rate(rate),
      _frames(_samples.size() / size_t(channels)),
      _name(std::move(name)) {}

std::shared_ptr<const Clip> Clip::from_samples(std::vector<int16_t> interleaved, int channels,
                                               int sample_rate, std::string name) {
    if ((channels != 1 && channels != 2) || sample_rate < 1 || sample_rate > 384000) return nullptr;
    // Drops an incomplete last frame: 7 stereo samples become 6, or 3 frames.
    interleaved.resize(interleaved.size() - interleaved.size() % size_t(channels));
    if (interleaved.empty()) return nullptr;
    return std::make_shared<const Clip>(std::move(interleaved), channels, sample_rate,
                                        std::move(name));
}

namespace {

// A view of the caller's bytes, which must stay alive until the decoder is closed. pos stays
// between 0 and size.
struct MemoryReader {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t pos = 0;
};

sf_count_t mem_length(void* user) {
    return static_cast<MemoryReader*>(user)->size;
}

sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryReader*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
    // Seeking past an end stops there: from 90 of 100 bytes, +20 gives 100.
    m->pos = std::clamp<sf_count_t>(base + offset, 0, m->size);
    return m->pos;
}

sf_count_t mem_read(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryReader*>(user);
    // A read near the end is cut short: 64 bytes asked at 90 of 100 gives 10, and the next read
    // gives 0.
    sf_count_t n = std::clamp<sf_count_t>(m->size - m->pos, 0, count);
    if (n > 0) std::memcpy(ptr, m->data + m->pos, size_t(n));
    m->pos += n;
    return n;
}

sf_count_t mem_write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t mem_tell(void* user) {
    return static_cast<MemoryReader*>(user)->pos;
}

// A decoder that reads a corrupt file past its declared size must not allocate without limit.
constexpr sf_count_t MAX_FRAMES = sf_count_t(48000) * 60 * 20;

}  // namespace

std::shared_ptr<const Clip> decode_sound(std::span<const uint8_t> bytes, std::string name) {
    if (bytes.empty()) {
        log_warn("audio", "empty sound data '%s'", name.c_str());
        return nullptr;
    }
    MemoryReader reader{bytes.data(), sf_count_t(bytes.size())};
    SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!sf) {
        // No handle exists after a failed open, so the error is asked for with null.
        log_warn("audio", "cannot decode '%s': %s", name.c_str(), sf_strerror(nullptr));
        return nullptr;
    }
    std::vector<int16_t> out;
    int ch = info.channels;
    if (ch >= 1 && info.samplerate > 0) {
        int keep = std::min(ch, 2);
        // The library writes whole frames, so the buffer needs room for all the channels, even
        // those dropped below.
        std::vector<int16_t> buf(size_t(4096) * size_t(ch));
        sf_count_t total = 0;
        // The cap is 57,600,000 frames, 20 minutes at 48 kHz. Longer sound is cut off, not
        // refused.
        while (total < MAX_FRAMES) {
            sf_count_t got = sf_readf_short(sf, buf.data(), 4096);
            if (got <= 0) break;
            // Keeps the first two channels without mixing in the rest. With six channels, frame 1
            // takes samples 6 and 7.
            for (sf_count_t f = 0; f < got; ++f)
                for (int c = 0; c < keep; ++c) out.push_back(buf[size_t(f * ch + c)]);
            total += got;
        }
        // From here the count must describe out, not the file.
        ch = keep;
    }
    sf_close(sf);
    auto clip = Clip::from_samples(std::move(out), ch, info.samplerate, name);
    if (!clip) log_warn("audio", "no samples in '%s'", name.c_str());
    return clip;
}

std::shared_ptr<const Clip> decode_sound(std::string_view bytes, std::string name) {
    return decode_sound(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        std::move(name));
}

std::shared_ptr<const Clip> load_sound_file(const std::filesystem::path& path) {
    auto bytes = read_text_file(path);
    if (!bytes) {
        log_warn("audio", "cannot read sound file '%s'", path.string().c_str());
        return nullptr;
    }
    return decode_sound(*bytes, path.filename().string());
}

std::string encode_wav(std::span<const int16_t> s, int channels, int rate) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8));
    };
    uint32_t data_bytes = uint32_t(s.size() * 2);
    out += "RIFF";
    // The RIFF size leaves out its own 8 leading bytes, so it is 36 header bytes plus the data.
    // Six samples make 12 data bytes and a size of 48.
    u32(36 + data_bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out += "data";
    u32(data_bytes);
    // The cast keeps the bit pattern, so -2 is written as the bytes FE FF on any host.
    for (int16_t v : s) u16(uint16_t(v));
    return out;
}

}  // namespace engine::audio
