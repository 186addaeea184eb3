// The user's colour scheme, as the system gives it; COLORREF is 0x00BBGGRR.
#include "platform/shared/SchemeColours.h"

#include <windows.h>

namespace platform {

int32_t SchemeColour(int index) { return static_cast<int32_t>(GetSysColor(index)); }

}  // namespace platform
