# tavor_add_test(<name> SOURCES ... [LIBS ...])
# One GoogleTest executable; every test case in it is registered with ctest.
# Tests run headless, with a temporary home and settings root made by the test fixtures.
include(GoogleTest)
function(tavor_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tavor_testmain GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;TAVOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
