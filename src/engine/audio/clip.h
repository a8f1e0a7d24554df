#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

// Decoded sound data: interleaved 16-bit samples, mono or stereo, at its own rate.
// Immutable once made and shared between voices.
class Clip {
public:
    // Samples are taken as given (frames = samples / channels). Channels other than 1 or 2,
    // a rate outside 1..384000 or no samples give nullptr.
    static std::shared_ptr<const Clip> from_samples(std::vector<int16_t> interleaved, int channels,
                                                    int sample_rate, std::string name = {});

    int channels() const { return _channels; }
    int sample_rate() const { return _rate; }
    size_t frames() const { return _frames; }
    double length_sec() const { return double(_frames) / double(_rate); }
    const int16_t* data() const { return _samples.data(); }
    const std::string& name() const { return _name; }  // file or id it was made from

    Clip(std::vector<int16_t> s, int channels, int rate, std::string name);

private:
    std::vector<int16_t> _samples;
    int _channels;
    int _rate;
    size_t _frames;
    std::string _name;
};

// Decodes WAV, Ogg Vorbis or MP3 (by content, not by name). Files with more than two
// channels keep the first two. Unreadable or empty data gives nullptr and one warning.
std::shared_ptr<const Clip> decode_sound(std::span<const uint8_t> bytes, std::string name = {});
std::shared_ptr<const Clip> decode_sound(std::string_view bytes, std::string name = {});
std::shared_ptr<const Clip> load_sound_file(const std::filesystem::path& path);

// Writes 16-bit PCM WAV bytes (for generated content and test fixtures).
std::string encode_wav(std::span<const int16_t> interleaved, int channels, int sample_rate);

}  // namespace engine::audio
