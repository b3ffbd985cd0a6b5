# Tests of this area.
tavor_add_test(test_userreport_sheetdialogs
    SOURCES
        truncatefloat_test.cpp
        pagesetup_test.cpp
        numberformat_test.cpp
    LIBS userreport_definitions platform Qt6::Test)
