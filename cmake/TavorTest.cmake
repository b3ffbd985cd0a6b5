# tavor_add_test(<name> SOURCES ... [LIBS ...])
# One GoogleTest executable; every test case in it is registered with ctest.
# The shared test main sets the environment (headless platform, source directory, leak
# suppressions), so a test binary behaves the same under ctest and when run by hand.
include(GoogleTest)
function(tavor_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tavor_testmain GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST)
endfunction()
