#pragma once
// The sound device behind the mixer (SDL). Only the audio folder includes this.
#include <cstdint>

namespace engine::audio {

class Mixer;

class OutputBackend {
public:
    // Opens the default device pulling from `mixer`; nullptr when there is none.
    static OutputBackend* open(Mixer& mixer, int rate, int buffer_frames);
    ~OutputBackend();
    void lock();
    void unlock();

private:
    OutputBackend() = default;
    static void _callback(void* user, uint8_t* stream, int len);

    Mixer* _mixer = nullptr;
    uint32_t _device = 0;
};

}  // namespace engine::audio
