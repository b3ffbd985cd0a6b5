# Tests of this area.
# The wizard's expression dialogs, pickers and function catalogue: their logic
# headless, and the windows on the demo book.
tavor_add_test(test_userreport_wizarddialogs
    SOURCES
        ${PROJECT_SOURCE_DIR}/tests/platform/db/dbtest_engines.cpp
        ${PROJECT_SOURCE_DIR}/tests/corelink/schemadb.cpp
        reportdbfixture.h
        dialogscript.h
        wizarddialogs_test.cpp
        wizarddialogs_data_test.cpp
    LIBS userreport_definitions Corelink platform)
