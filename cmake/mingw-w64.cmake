# Cross-compiling for Windows with Debian's mingw-w64 (the POSIX thread model, so that
# std::thread and std::mutex work), for the processor that the including toolchain file
# sets (mingw-w64-x86_64.cmake, mingw-w64-i686.cmake). The runtime libraries are linked
# statically: an executable needs no DLL beside the system's own.
set(CMAKE_SYSTEM_NAME Windows)

set(QUENLOR_MINGW_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENLOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENLOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENLOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENLOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every library statically (-static): libgcc, libstdc++ and winpthread, which the posix
# runtime asks for as -lpthread at the end of every link and would otherwise take from
# libwinpthread-1.dll; the system's DLLs are still reached through their import
# libraries. Linked as an ordinary archive, winpthread gives only the members that are
# used: its version resource, which names the threading library, stays out.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Optimised for size: at -O2 the i686 executable is 0.93 MiB, past its bound of 0.9 MiB; at
# -Os it is 0.68 MiB (x86_64: 0.82 and 0.58 MiB). Set in the cache, since the defaults that
# cmake appends to an _INIT value would bring -O2 back after it.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Os -g -DNDEBUG" CACHE STRING "Optimised for size")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Optimised for size")
# Each function and object in a section of its own, and the sections that nothing reaches
# left out at the link: most of what the static runtime libraries bring is never called.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--gc-sections")
# Run tests, discover gtest cases and the like under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
