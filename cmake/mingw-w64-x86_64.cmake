# Cross-building for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The executables are linked statically (the C++ runtime, libgcc and
# winpthread included), so that they import only DLLs every Windows has
# (KERNEL32, msvcrt, SHELL32); tests/packaging/check_windows_imports.cmake
# checks that. The POSIX threading flavour of the compiler is used: its C++
# library has the whole of <thread> and <mutex>, which the Win32 flavour of
# this compiler version lacks.
#
# Built programs are run through Wine where the build needs to run them
# (GoogleTest's test discovery, CTest): Wine becomes the crosscompiling
# emulator when it is installed. It runs with a prefix of its own in the
# build tree (wine/, made on first use; scripts/ci-windows makes it ahead),
# never the user's ~/.wine; WINEDEBUG=-all keeps Wine's diagnostics out of
# the programs' output; no display is used (DISPLAY and WAYLAND_DISPLAY are
# unset, so Wine falls back to its null graphics driver), and the Mono and
# Gecko installers that a new prefix would offer are switched off.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOVRIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOVRIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOVRIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KOVRIN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOVRIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# GoogleTest is not installed for this target: the suite builds it from the
# sources Debian's googletest package ships.
if(NOT DEFINED KOVRIN_GTEST_SOURCE_DIR AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(KOVRIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build the tests with")
endif()

find_program(KOVRIN_WINE NAMES wine wine64 DOC "Wine, to run the built programs")
if(KOVRIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
      WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      ${KOVRIN_WINE})
endif()
