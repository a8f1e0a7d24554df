/*
 * Controls one sound that may be a mixer voice, a generated noise stream or a ticker without a
 * voice. Most setters first ask ended() and do nothing on a finished handle, then branch on the
 * form. The audio pointer is tested at each use, so a handle whose pointer is null stays harmless
 * to call. set_volume records the new level, while fade_to and set_volume_now change only the
 * voice.
 */
#include "game/audio/sound_handle.h"

#include <algorithm>

#include "engine/audio/effects.h"
#include "game/audio/audio.h"
#include "game/audio/noise_loop.h"

namespace game {

namespace ea = engine::audio;

namespace {
float sound_db(double v) {
    // The small minimum keeps zero and negative volumes out of the logarithm.
    return ea::linear_to_db(float(std::max(0.00001, v)), Audio::SOUND_FLOOR_DB);
}
}  // namespace

SoundHandle::SoundHandle(Audio& audio, ea::VoiceId voice, double v, bool looped,
                         std::string sound_id, bool positional)
    : vol(v),
      loop(looped),
      id(std::move(sound_id)),
      _audio(&audio),
      _voice(voice),
      _positional(positional) {
    _ended = !voice.is_valid();
}

SoundHandle::SoundHandle(Audio& audio) : loop(true), _audio(&audio), _ended(true) {}

std::shared_ptr<SoundHandle> SoundHandle::dummy(Audio& audio) {
    return std::shared_ptr<SoundHandle>(new SoundHandle(audio));
}

std::shared_ptr<SoundHandle> SoundHandle::make_ticker(Audio& audio, Ticker t, double level) {
    auto h = std::shared_ptr<SoundHandle>(new SoundHandle(audio));
    h->vol = level;
    // The id must be copied before the next line moves `t` away.
    h->id = t.id;
    h->ticker = std::move(t);
    h->_ended = false;
    return h;
}

ea::Mixer* SoundHandle::_mixer() const {
    Audio* a = _audio.get();
    return a ? &a->mixer() : nullptr;
}

bool SoundHandle::ended() const {
    if (_ended) return true;
    if (ticker) return false;  // a ticker has no voice and ticks until stopped
    ea::Mixer* m = _mixer();
    // Once seen as finished, the handle stays finished, and the mixer is not asked again.
    if (!m || !m->is_playing(_voice)) _ended = true;
    return _ended;
}

void SoundHandle::set_volume_now(double v) {
    if (ea::Mixer* m = _mixer(); m && m->is_playing(_voice))
        m->set_volume_db(_voice, sound_db(v), 0.0f);
}

void SoundHandle::fade_to(double v, double seconds) {
    if (ea::Mixer* m = _mixer(); m && m->is_playing(_voice))
        m->set_volume_db(_voice, sound_db(v), float(std::max(0.01, seconds)));
}

void SoundHandle::set_volume(double v, double tc) {
    if (ended()) return;
    if (ticker) {
        // No fade here: _step_tickers reads `vol` at the next tick.
        vol = 3.0 * v;
        return;
    }
    if (noise) {
        noise->gain = v;
        return;
    }
    const SoundEntry* e = nullptr;
    if (Audio* a = _audio.get(); a && !id.empty()) e = a->meta(id);
    vol = v * (e ? e->vol : 1.0);
    // `vol` leaves out vol_mul, so repeated calls don't multiply it up. The fade lasts three time
    // constants: a tc of 0.1 gives 0.3 s.
    fade_to(vol * vol_mul, 3.0 * tc);
}

void SoundHandle::set_rate(double r) {
    if (ended()) return;
    if (ea::Mixer* m = _mixer()) m->set_rate(_voice, float(std::max(0.05, r)));
}

void SoundHandle::set_pos(const std::optional<glm::vec3>& p) {
    if (!p || ended()) return;
    if (ticker) {
        ticker->pos = p;
        return;
    }
    if (ea::Mixer* m = _mixer(); m && _positional) m->set_position(_voice, *p);
}

void SoundHandle::stop(double fade) {
    if (ended()) return;
    _ended = true;
    if (ea::Mixer* m = _mixer()) m->stop(_voice, float(std::max(0.01, fade)));
}

double SoundHandle::dist() const {
    Audio* a = _audio.get();
    if (!a || !_positional) return 0.0;
    auto info = a->mixer().voice_info(_voice);
    // Zero also stands for "no distance known": a voice that is gone, stopping or not positional.
    if (!info || info->stopping) return 0.0;
    return double(glm::length(info->position - a->listener()));
}

}  // namespace game
