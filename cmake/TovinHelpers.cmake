# tovin_add_test(NAME SOURCES... LIBS... [GUI] [LABELS ...])
# One helper registers every test executable with ctest. Every test program finds the shared
# fixtures of testing/ by their file names. GUI tests run on Qt's offscreen platform, carry the
# "gui" label (and the older "ui"), run one at a time and get the shared window-test support.
# Tests that start their own sound server carry "sound"; those that take more than about
# twenty seconds carry "slow": ctest -LE "gui|sound|slow" runs the quick, headless rest.
# Names: the subsystem's folder, the topic, "_test" (shell_main_window_test, core_alsa_test); a
# program that gathers many topics of one subsystem ends in "_tests" (engine_tests). ctest -R
# picks a subsystem by its first word (ctest -R '^core_').
function(tovin_add_test name)
    cmake_parse_arguments(T "GUI;SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    # A shared fixture is listed by its bare name (PrivateSessionBus.h) from any folder: it is found
    # in testing/, and its Qt classes get their meta-object code in the program that lists it.
    set(sources)
    foreach(source ${T_SOURCES})
        if(NOT IS_ABSOLUTE ${source} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
           AND EXISTS ${PROJECT_SOURCE_DIR}/testing/${source})
            set(source ${PROJECT_SOURCE_DIR}/testing/${source})
        endif()
        list(APPEND sources ${source})
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/testing)
    add_test(NAME ${name} COMMAND ${name})
    set(labels ${T_LABELS})
    set(env ${T_ENV})
    if(TOVIN_SANITIZE)
        # Leak reports stay on; only known leaks inside system libraries are suppressed.
        list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
                        "UBSAN_OPTIONS=print_stacktrace=1")
    endif()
    if(T_GUI)
        target_link_libraries(${name} PRIVATE tovin_gui_test_support)
        list(APPEND labels gui ui)
        list(APPEND env QT_QPA_PLATFORM=offscreen)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(T_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
    if(env)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    endif()
    if(T_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endif()
endfunction()

# tovin_add_fuzzer(NAME SOURCES... LIBS... SEEDS folders...)
# One line adds a fuzz target (its sources define LLVMFuzzerTestOneInput). In a TOVIN_FUZZ build it
# is a libFuzzer program that ctest runs for TOVIN_FUZZ_SECONDS from its seeds (label "fuzz"; any
# finding fails the test and leaves the input in build/fuzz/NAME/). In every other build with tests
# it replays its seeds once as a regular test: a finding copied among the seeds stays tested.
function(tovin_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
    set(seeds)
    foreach(seed ${F_SEEDS})
        get_filename_component(seed ${seed} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND seeds ${seed})
    endforeach()
    if(TOVIN_FUZZ)
        add_executable(${name} ${F_SOURCES})
        target_link_libraries(${name} PRIVATE ${F_LIBS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
        add_dependencies(tovin_fuzzers ${name})
        set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
        file(MAKE_DIRECTORY ${work}/corpus)
        # New inputs go to the first folder; the seeds are only read.
        add_test(NAME ${name}
            COMMAND ${name} -max_total_time=${TOVIN_FUZZ_SECONDS} -timeout=20 -rss_limit_mb=2048
                    -print_final_stats=1 -artifact_prefix=${work}/ ${work}/corpus ${seeds})
        math(EXPR limit "${TOVIN_FUZZ_SECONDS} + 300")
        set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
    elseif(TOVIN_BUILD_TESTS)
        add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplay.cpp)
        target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
        set_target_properties(${name}_replay PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
        add_test(NAME ${name}_replay COMMAND ${name}_replay ${seeds})
        set_tests_properties(${name}_replay PROPERTIES LABELS fuzz-replay TIMEOUT 300)
    endif()
endfunction()

# tovin_add_help_pages(TARGET PROGRAM)
# A program's German help pages (the help/ folder beside the calling CMakeLists): copied beside the
# program in the build tree (bin/../share/PROGRAM/help) before TARGET builds, and installed to the
# same place relative to the installed program.
function(tovin_add_help_pages target program)
    file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/*)
    set(dir ${CMAKE_BINARY_DIR}/share/${program}/help)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/help.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${pages} ${dir}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${pages}
        COMMENT "Copying the help pages of ${program}")
    add_custom_target(${program}_help ALL DEPENDS ${stamp})
    add_dependencies(${target} ${program}_help)
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_DATADIR}/${program}/help)
endfunction()
