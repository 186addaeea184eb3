# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, g++-mingw-w64-x86-64-posix). The runtime libraries are linked in, so
# quarnview.exe needs nothing but the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUARN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUARN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUARN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUARN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
