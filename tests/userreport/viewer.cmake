# Tests of this area.
tavor_add_test(test_userreport_viewer
    SOURCES
        sheetformat_test.cpp
        reputils_test.cpp
        viewer_test.cpp
    LIBS userreport_definitions platform)
