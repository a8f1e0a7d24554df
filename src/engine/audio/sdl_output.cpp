/*
 * Opens SDL's default output and hands it the mixer's sound as stereo float frames. The backend
 * object is the callback's userdata, so its mixer pointer is set before the device opens and the
 * object has to outlive the device. lock() and unlock() hold the callback off while the game
 * changes mixer state.
 */
#include <SDL.h>

#include "engine/audio/mixer.h"
#include "engine/audio/output_impl.h"
#include "engine/core/log.h"

namespace engine::audio {

OutputBackend* OutputBackend::open(Mixer& mixer, int rate, int buffer_frames) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_info("audio", "no sound device (%s): sound off", SDL_GetError());
        return nullptr;
    }
    auto* b = new OutputBackend();
    b->_mixer = &mixer;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(buffer_frames);
    want.callback = &OutputBackend::_callback;
    want.userdata = b;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes.
    b->_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (b->_device == 0) {
        log_info("audio", "cannot open a sound device (%s): sound off", SDL_GetError());
        delete b;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    log_info("audio", "sound device '%s' at %d Hz", SDL_GetCurrentAudioDriver(), rate);
    // SDL opens a device paused; the callback starts to pull only after this call.
    SDL_PauseAudioDevice(b->_device, 0);
    return b;
}

OutputBackend::~OutputBackend() {
    if (_device) {
        SDL_CloseAudioDevice(_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void OutputBackend::lock() {
    SDL_LockAudioDevice(_device);
}
void OutputBackend::unlock() {
    SDL_UnlockAudioDevice(_device);
}

void OutputBackend::_callback(void* user, uint8_t* stream, int len) {
    // SDL holds the device lock while it calls us.
    auto* b = static_cast<OutputBackend*>(user);
    // len counts bytes and a stereo float frame takes 8, so 8192 bytes ask for 1024 frames.
    b->_mixer->_render_unlocked(reinterpret_cast<float*>(stream),
                                size_t(len) / (2 * sizeof(float)));
}

}  // namespace engine::audio
