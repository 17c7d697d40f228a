# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The programs are linked statically (no MinGW DLLs to carry) and run here under wine64, which
# is also the emulator CTest uses for them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TABULON_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TABULON_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TABULON_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TABULON_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TABULON_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the cross libraries, never at the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${TABULON_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# GCC 12 warns falsely on std::string concatenation (-Wrestrict, GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

find_program(TABULON_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TABULON_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TABULON_WINE})
endif()

# No Qt for Windows on this machine: the core, the command-line tool and the core tests.
set(TABULON_JANELAS OFF CACHE BOOL "" FORCE)

# Header-only libraries of the build machine that serve Windows as they are.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cli11-windows CACHE PATH "" FORCE)
