# tavor_add_test(<name> SOURCES ... [LIBS ...] [MODULE <module>] [TIME_ZONES <zone> ...])
# Tests are linked into one executable per module, `tests_<module>` in bin/ (the module is
# the first folder under tests/): linking and compiling the shared fixtures once per module
# instead of once per area is most of a clean build's time saved. <name> is an object
# library holding this call's sources, so target_compile_definitions(<name> PRIVATE ...)
# and add_dependencies(<name> ...) work as on an executable. A source named by several
# calls of one module (a shared fixture) is compiled once, in the first call's library.
#
# Every test suite of a module executable is one ctest test (`<module>:<Suite>`), run as
# `tests_<module> --gtest_filter=<Suite>.*`: a process per test case spent more time
# starting Qt under the sanitizers than testing. Run one case by hand with --gtest_filter.
# Test files keep their fixtures and helpers in an anonymous namespace: a module's test
# files share one program, and two classes of one name would silently share inline code.
#
# TIME_ZONES registers the module's suites once per zone (`<module>@<zone>:<Suite>`, run with
# TZ=<zone>), for behaviour that must not change with the machine's zone.
#
# tavor_test_costs(<module>:<Suite> <seconds> ...) says how long a suite runs, so ctest starts
# the longest first even in a clean clone, which has no timings of its own yet (later runs
# order by Testing/Temporary/CTestCostData.txt). A suite of a zoned module is named without
# its zone and costs as much under each.
#
# The shared test main sets the environment (headless platform, source directory, leak
# suppressions), so a test binary behaves the same under ctest and when run by hand.
include(GoogleTest)
set(TAVOR_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TavorTestSuites.cmake)

function(tavor_add_test name)
    cmake_parse_arguments(T "" "MODULE" "SOURCES;LIBS;TIME_ZONES" ${ARGN})
    if(NOT T_MODULE)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
        string(REGEX REPLACE "/.*" "" T_MODULE "${rel}")
        if(T_MODULE STREQUAL "" OR T_MODULE MATCHES "^\\.\\.")
            set(T_MODULE ${name})
        endif()
    endif()
    get_property(claimed GLOBAL PROPERTY TAVOR_TEST_SOURCES_${T_MODULE})
    set(own)
    foreach(src ${T_SOURCES})
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT abs IN_LIST claimed)
            list(APPEND own ${abs})
            list(APPEND claimed ${abs})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY TAVOR_TEST_SOURCES_${T_MODULE} ${claimed})
    add_library(${name} OBJECT ${own})
    target_link_libraries(${name} PUBLIC ${T_LIBS} tavor_testmain GTest::gtest GTest::gmock)
    set_property(GLOBAL APPEND PROPERTY TAVOR_TEST_MODULES ${T_MODULE})
    set_property(GLOBAL APPEND PROPERTY TAVOR_TEST_PARTS_${T_MODULE} ${name})
    if(T_TIME_ZONES)
        set_property(GLOBAL APPEND PROPERTY TAVOR_TEST_ZONES_${T_MODULE} ${T_TIME_ZONES})
    endif()
endfunction()

function(tavor_test_costs)
    list(LENGTH ARGN n)
    math(EXPR odd "${n} % 2")
    if(odd)
        message(FATAL_ERROR "tavor_test_costs takes pairs of a suite and its seconds: ${ARGN}")
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVOR_TEST_COSTS ${ARGN})
endfunction()

# Called once after every tests/ folder is read: one executable per module.
function(tavor_link_test_modules)
    get_property(modules GLOBAL PROPERTY TAVOR_TEST_MODULES)
    list(REMOVE_DUPLICATES modules)
    foreach(module ${modules})
        get_property(parts GLOBAL PROPERTY TAVOR_TEST_PARTS_${module})
        set(exe tests_${module})
        # Linking the object libraries brings their objects and their dependencies.
        add_executable(${exe})
        target_link_libraries(${exe} PRIVATE ${parts})
        set_target_properties(${exe} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
        get_property(zones GLOBAL PROPERTY TAVOR_TEST_ZONES_${module})
        if(zones)
            list(REMOVE_DUPLICATES zones)
            foreach(zone ${zones})
                string(MAKE_C_IDENTIFIER "${zone}" tag)
                tavor_add_test_suites(${exe} PREFIX ${module}@${zone} LABELS ${module} ENVIRONMENT TZ=${zone}
                    FILES ${exe}_${tag})
            endforeach()
        else()
            tavor_add_test_suites(${exe} PREFIX ${module} LABELS ${module})
        endif()
    endforeach()
endfunction()

# tavor_add_test_suites(<executable> [PREFIX p] [FILES stem] [LABELS ...] [ENVIRONMENT ...])
# Registers one ctest test per GoogleTest suite of <executable>; the suites are listed when
# ctest starts (the executable is run once with --gtest_list_tests, again only after it
# is rebuilt).
function(tavor_add_test_suites exe)
    cmake_parse_arguments(S "" "PREFIX;FILES" "LABELS;ENVIRONMENT" ${ARGN})
    if(NOT S_PREFIX)
        set(S_PREFIX ${exe})
    endif()
    if(NOT S_FILES)
        set(S_FILES ${exe})
    endif()
    get_property(costs GLOBAL PROPERTY TAVOR_TEST_COSTS)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${S_FILES}_suites_include.cmake)
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${S_FILES}_suites.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${TAVOR_TEST_SUITES_SCRIPT}]==])
tavor_discover_test_suites(
    EXECUTABLE [==[$<TARGET_FILE:${exe}>]==]
    PREFIX [==[${S_PREFIX}]==]
    OUTPUT [==[${suites_file}]==]
    CMAKE [==[${CMAKE_COMMAND}]==]
    LABELS [==[${S_LABELS}]==]
    ENVIRONMENT [==[${S_ENVIRONMENT}]==]
    COSTS [==[${costs}]==]
    TIMEOUT 60)
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
