# SPDX-License-Identifier: GPL-3.0-or-later
# The tests' HTTP server on Windows: tests/windows/httplib.h stands in for cpp-httplib, whose
# Debian package is built for Linux only.
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/windows
    INTERFACE_LINK_LIBRARIES ws2_32)
