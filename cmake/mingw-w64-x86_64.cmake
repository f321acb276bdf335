# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, so
# that std::thread and std::mutex work). The runtime libraries are linked statically:
# an executable needs no DLL beside the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENLOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENLOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENLOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENLOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENLOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc and libstdc++ statically; winpthread statically through -Bstatic around it, since
# the posix runtime would otherwise pull in libwinpthread-1.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
# Run tests, discover gtest cases and the like under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
