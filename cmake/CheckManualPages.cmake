# Installs the build into a temporary prefix and reads both manual pages from there with man -l:
# each must be installed, render without a warning, and name its program.
# cmake -DBUILD_DIR=... -DPREFIX=... -DMANDIR=share/man -P CheckManualPages.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET ERROR_VARIABLE installErrors)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installErrors}")
endif()
foreach(program tovinator pandrel)
    set(page ${PREFIX}/${MANDIR}/man1/${program}.1)
    if(NOT EXISTS ${page})
        message(FATAL_ERROR "not installed: ${page}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=C.UTF-8 MANWIDTH=80 man --warnings -l ${page}
                    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "man -l ${page}: status ${status}\n${warnings}")
    endif()
    string(REGEX MATCH "${program} +- " name "${text}")
    string(FIND "${text}" "--help" helpListed)
    if(name STREQUAL "" OR helpListed EQUAL -1)
        message(FATAL_ERROR "man -l ${page} does not show the program's name and options:\n${text}")
    endif()
    message(STATUS "${page}: ${program}(1) reads without warnings")
endforeach()
file(REMOVE_RECURSE ${PREFIX})
