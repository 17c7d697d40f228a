# SPDX-License-Identifier: GPL-3.0-or-later
# The compilers and search paths of Debian's mingw-w64 for 64-bit Windows (posix threads). Used
# alone to build Qt for Windows (scripts/compila-qt-mingw.sh) and by mingw-w64.cmake for Tabulon.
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
