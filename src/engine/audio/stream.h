#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine::audio {

// A generated sound: a ring of stereo frames at its own rate that the game fills each frame
// and a mixer voice drains. One writer and one reader (the audio callback) without locks.
// When it runs dry the voice plays silence and picks up again once frames arrive.
class Stream {
public:
    Stream(int sample_rate, size_t capacity_frames);

    int sample_rate() const { return _rate; }
    size_t capacity() const { return _cap - 1; }
    size_t space() const;                 // frames push() can take now
    size_t available() const;             // frames waiting to be played
    bool push(float left, float right);   // false when full
    bool pop(float& left, float& right);  // reader side; false when empty
    void clear();

private:
    int _rate;
    size_t _cap;
    std::vector<float> _buf;
    std::atomic<size_t> _read{0};
    std::atomic<size_t> _write{0};
};

}  // namespace engine::audio
