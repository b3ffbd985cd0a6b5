# Tests of this area.
tavor_add_test(test_userreport_sheetdialogs
    SOURCES
        truncatefloat_test.cpp
        pagesetup_test.cpp
    LIBS userreport_definitions platform)
