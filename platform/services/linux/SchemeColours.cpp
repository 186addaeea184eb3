// Linux desktops have no scheme by these indexes: the classic one stands in.
#include "platform/shared/SchemeColours.h"

namespace platform {

int32_t SchemeColour(int index) {
  switch (index) {
    case 4: return 0xC0C0C0;   // menu
    case 8: return 0x000000;   // window text
    case 10: return 0xC0C0C0;  // active border
    case 12: return 0x808080;  // application workspace
    case 15: return 0xC0C0C0;  // button face
    case 16: return 0x808080;  // button shadow
    case 22: return 0xDFDFDF;  // 3-D light
    default: return 0xC0C0C0;
  }
}

}  // namespace platform
