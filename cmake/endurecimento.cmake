# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on
# (stack protector, _FORTIFY_SOURCE, format checks, control-flow protection, PIE, relro and
# bindnow). `make package` turns TABULON_ENDURECIMENTO on; day-to-day builds leave it off.
option(TABULON_ENDURECIMENTO
    "Compilar com as opções de endurecimento do Debian (dpkg-buildflags)" OFF)
if(TABULON_ENDURECIMENTO)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(variavel CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${DPKG_BUILDFLAGS} --get ${variavel}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE valor OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(TABULON_${variavel} UNIX_COMMAND "${valor}")
    endforeach()
    # The optimisation and debug flags come from the build type.
    list(FILTER TABULON_CXXFLAGS EXCLUDE REGEX "^-(O[0-9s]?|g)$")
    add_compile_options(${TABULON_CPPFLAGS} ${TABULON_CXXFLAGS})
    add_link_options(${TABULON_LDFLAGS})
    message(STATUS "Endurecimento do Debian: ${TABULON_CPPFLAGS} ${TABULON_CXXFLAGS} "
                   "${TABULON_LDFLAGS}")
endif()
