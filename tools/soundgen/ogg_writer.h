#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "sound_table.h"

namespace soundgen {

// Encodes a sound as Ogg Vorbis at dsp::RATE (quality 0..1) into memory, with the given
// stream serial so that the same samples always give the same bytes. Nothing on failure.
std::optional<std::string> encode_ogg(const Sound& s, uint32_t serial, double quality = 0.4);

// Rewrites the stream serial of every Ogg page (and its checksum); false when the bytes are
// not a whole sequence of Ogg pages.
bool set_ogg_serial(std::string& bytes, uint32_t serial);

}  // namespace soundgen
