// The colours of the system's scheme, by GetSysColor index, as 0x00BBGGRR.
// The toolkit's ResolveColour turns a system colour into one of these; each
// system has its source (platform/services/linux/SchemeColours.cpp: the classic
// desktop scheme; platform/services/windows/SchemeColours.cpp: the user's scheme).
#pragma once

#include <cstdint>

namespace platform {

int32_t SchemeColour(int index);

}  // namespace platform
