/*
 * A ring of stereo frames with one writer and one reader, kept in step by two atomic indices
 * alone. One slot more than the capacity stays unused, so equal indices mean empty.
 */
#include "engine/audio/stream.h"

#include <algorithm>

namespace engine::audio {

Stream::Stream(int sample_rate, size_t capacity_frames)
    : _rate(std::max(1, sample_rate)),
      _cap(std::max<size_t>(2, capacity_frames + 1)),
      _buf(_cap * 2, 0.0f) {}

size_t Stream::available() const {
    size_t w = _write.load(std::memory_order_acquire), r = _read.load(std::memory_order_acquire);
    // Adding _cap keeps the unsigned difference from wrapping: with _cap 5, w 1 and r 4, two
    // frames wait.
    return (w + _cap - r) % _cap;
}

size_t Stream::space() const {
    return _cap - 1 - available();
}

bool Stream::push(float left, float right) {
    size_t w = _write.load(std::memory_order_relaxed);
    size_t next = (w + 1) % _cap;
    if (next == _read.load(std::memory_order_acquire)) return false;
    _buf[2 * w] = left;
    _buf[2 * w + 1] = right;
    // Stored after both samples: a reader that sees the new index also sees them.
    _write.store(next, std::memory_order_release);
    return true;
}

bool Stream::pop(float& left, float& right) {
    size_t r = _read.load(std::memory_order_relaxed);
    if (r == _write.load(std::memory_order_acquire)) return false;
    left = _buf[2 * r];
    right = _buf[2 * r + 1];
    _read.store((r + 1) % _cap, std::memory_order_release);
    return true;
}

void Stream::clear() {
    _read.store(_write.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace engine::audio
