# 32-bit Windows: what ships.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORVEX_MINGW_TRIPLE i686-w64-mingw32)
# float and double on SSE2, as in the other builds: the x87 unit computes them in 80 bits and
# rounds only when it stores, so a comparison could see a value no other build sees. long
# double stays on the x87 unit, where extended precision is asked for. Every processor that
# runs the host has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
