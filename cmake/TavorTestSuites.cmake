# Run by ctest when it starts (see tavor_add_test_suites): lists the suites of a GoogleTest
# executable and registers each as one test. The list is kept until the executable changes.
function(tavor_discover_test_suites)
    cmake_parse_arguments(D "" "EXECUTABLE;PREFIX;OUTPUT;CMAKE;TIMEOUT" "LABELS;ENVIRONMENT;COSTS" ${ARGN})
    if(NOT EXISTS "${D_EXECUTABLE}")
        # Not built (yet): ctest reports it as not run.
        add_test("${D_PREFIX}:NOT_BUILT" "${D_EXECUTABLE}")
        return()
    endif()
    if(NOT EXISTS "${D_OUTPUT}" OR "${D_EXECUTABLE}" IS_NEWER_THAN "${D_OUTPUT}")
        execute_process(
            COMMAND "${D_CMAKE}" -E env QT_QPA_PLATFORM=offscreen ${D_ENVIRONMENT}
                    "${D_EXECUTABLE}" --gtest_list_tests
            TIMEOUT ${D_TIMEOUT}
            OUTPUT_VARIABLE listing
            ERROR_VARIABLE errors
            RESULT_VARIABLE status)
        set(script "")
        if(NOT status EQUAL 0)
            # Listing failed: one failing test shows it, the run goes on.
            string(APPEND script "add_test([==[${D_PREFIX}:LIST_TESTS]==] [==[${D_EXECUTABLE}]==] --gtest_list_tests)\n")
        else()
            string(REPLACE ";" "\\;" listing "${listing}")
            string(REPLACE "\n" ";" lines "${listing}")
            foreach(line IN LISTS lines)
                # Suite lines start in column one and end with '.', maybe followed by a
                # "  # TypeParam = ..." comment; test names are indented.
                if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
                    set(suite "${CMAKE_MATCH_1}")
                    if(suite MATCHES "(^|/)DISABLED_")
                        continue()
                    endif()
                    set(name "${D_PREFIX}:${suite}")
                    string(APPEND script
                        "add_test([==[${name}]==] [==[${D_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${D_LABELS}]==]")
                    if(D_ENVIRONMENT)
                        string(APPEND script " ENVIRONMENT [==[${D_ENVIRONMENT}]==]")
                    endif()
                    string(APPEND script ")\n")
                endif()
            endforeach()
        endif()
        file(WRITE "${D_OUTPUT}" "${script}")
        include("${D_OUTPUT}")
        if(NOT status EQUAL 0)
            # Listed again next time, in case it was only slow.
            file(REMOVE "${D_OUTPUT}")
        endif()
    else()
        include("${D_OUTPUT}")
    endif()
    # Costs apply to the suites this executable has; a name it lacks changes nothing.
    string(REGEX REPLACE "@.*" "" module "${D_PREFIX}")
    set(name "")
    foreach(item IN LISTS D_COSTS)
        if(name STREQUAL "")
            set(name "${item}")
            continue()
        endif()
        if(name MATCHES "^${module}:(.*)$")
            # A suite known to be long gets time in proportion: five times its cost, as a
            # loaded machine stretches it, and never less than the run's own limit.
            math(EXPR limit "${item} * 5")
            if(limit LESS 600)
                set(limit 600)
            endif()
            set_tests_properties("${D_PREFIX}:${CMAKE_MATCH_1}" PROPERTIES COST ${item} TIMEOUT ${limit})
        endif()
        set(name "")
    endforeach()
endfunction()
