# 64-bit Windows DLLs and programs from Linux with mingw-w64 (posix threads).
# Programs built here, the build-time generators among them, run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(seg_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${seg_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${seg_target}-g++-posix)
set(CMAKE_RC_COMPILER ${seg_target}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${seg_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libgcc, libstdc++, winpthread) goes into each DLL
# and program, so that a host ships our DLLs and nothing else.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Under Wine, in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${CMAKE_BINARY_DIR}/wine sh ${CMAKE_CURRENT_LIST_DIR}/wine-run)
