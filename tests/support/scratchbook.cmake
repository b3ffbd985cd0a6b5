# The scratch book (scratchbook.h) as a library of its own: the tests and the benchmarks
# make their databases with it, and the benchmarks are built without the tests too.
if(NOT TARGET tavor_scratchbook)
    add_library(tavor_scratchbook STATIC ${CMAKE_CURRENT_LIST_DIR}/scratchbook.cpp ${CMAKE_CURRENT_LIST_DIR}/scratchbook.h)
    target_include_directories(tavor_scratchbook PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(tavor_scratchbook PUBLIC platform)
endif()
