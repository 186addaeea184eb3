// The program's pictures, compiled in from the files in assets/.
#pragma once

#include <cstddef>

namespace assets {

struct Blob {
  const unsigned char* Data;
  std::size_t Size;
};

extern const Blob Skin;    // 470 x 270, the window's face
extern const Blob Mask;    // 470 x 270, the outline: white is cut away
extern const Blob Panel;   // 454 x 210, the four plot fields
extern const Blob RecUp;   // 21 x 13 Record, Pause and Stop: released,
extern const Blob RecDn;   // pressed and engaged
extern const Blob RecBg;
extern const Blob PasUp;
extern const Blob PasDn;
extern const Blob PasBg;
extern const Blob StpUp;
extern const Blob StpDn;
extern const Blob MinUp;   // 13 x 13 minimise and close: released and pressed
extern const Blob MinDn;
extern const Blob ExtUp;
extern const Blob ExtDn;
extern const Blob Splash;  // 200 x 100, the start-up window's face
extern const Blob Icon;    // 32 x 32 .ico with an AND mask

}  // namespace assets
