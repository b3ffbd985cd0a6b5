# Tests of this area.
tavor_add_test(test_userreport_viewer
    SOURCES
        sheetformat_test.cpp
        reputils_test.cpp
        viewertestsupport.h
        viewer_test.cpp
    LIBS userreport_definitions platform)

# The viewer on a stored report, on every engine the database tests run on.
tavor_add_test(test_userreport_viewer_data
    SOURCES
        ${PROJECT_SOURCE_DIR}/tests/platform/db/dbtest_engines.cpp
        ${PROJECT_SOURCE_DIR}/tests/corelink/schemadb.cpp
        reportdbfixture.h
        sqlfakes.h
        viewer_data_test.cpp
    LIBS userreport_definitions Corelink platform)
