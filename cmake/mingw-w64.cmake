# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# With Qt for Windows (`make windows` finds it), Qt's own toolchain file comes first and loads
# this one: -DCMAKE_TOOLCHAIN_FILE=QT/lib/cmake/Qt6/qt.toolchain.cmake
# -DQT_CHAINLOAD_TOOLCHAIN_FILE=cmake/mingw-w64.cmake; without it, -DTABULON_JANELAS=OFF builds the
# core, the command-line tool and the core tests alone.
# The programs are linked statically (no MinGW DLLs to carry) and run here under wine64, which
# is also the emulator CTest uses for them.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-base.cmake)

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

# Header-only libraries of the build machine that serve Windows as they are.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cli11-windows CACHE PATH "" FORCE)
