// The GIF decoder of the platform the program is built for (giflib on Linux,
// the system's imaging codecs on Windows): the first frame of a GIF held in
// memory, with opaque flags when it has a transparent index.
#pragma once

#include <cstddef>

#include "platform/Toolkit.h"

namespace platform {

inline Colour Rgb(unsigned r, unsigned g, unsigned b) { return static_cast<Colour>(r | (g << 8) | (b << 16)); }

bool DecodeGifFile(const unsigned char* data, std::size_t size, PixelImage& out);

}  // namespace platform
