// SHA-1 of a short text in one call: the MusicBrainz disc ID's hash. Not
// for anything where a collision would matter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest sha1(std::string_view bytes);
