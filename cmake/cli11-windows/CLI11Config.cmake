# SPDX-License-Identifier: GPL-3.0-or-later
# CLI11 for the Windows cross build: the headers of Debian's libcli11-dev (header-only, the same
# for every system), seen through a folder of their own so that the cross compiler does not take
# the rest of the build machine's /usr/include.
if(NOT TARGET CLI11::CLI11)
    set(CLI11_CABECALHOS ${CMAKE_BINARY_DIR}/cli11/include)
    file(MAKE_DIRECTORY ${CLI11_CABECALHOS})
    if(NOT EXISTS ${CLI11_CABECALHOS}/CLI)
        file(CREATE_LINK /usr/include/CLI ${CLI11_CABECALHOS}/CLI SYMBOLIC)
    endif()
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CLI11_CABECALHOS})
endif()
set(CLI11_FOUND TRUE)
