# The print-style designer: band editing headless, storage on every engine, the window offscreen.
tavor_add_test(test_userreport_designer
    SOURCES
        ${PROJECT_SOURCE_DIR}/tests/platform/db/dbtest_engines.cpp
        ${PROJECT_SOURCE_DIR}/tests/corelink/schemadb.cpp
        designer/bandlayout_test.cpp
        designer/printstyle_data_test.cpp
        designer/printstylestorage_test.cpp
        designer/demoreport_test.cpp
    LIBS userreport_definitions Corelink platform)
