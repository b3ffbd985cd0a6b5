# The expression dialogs: their rules headless, the dialogs driven as a user would.
tavor_add_test(test_userreport_exprdialogs
    SOURCES
        exprdialogrules_test.cpp
        exprdialogs_test.cpp
        dialogscript.h
    LIBS userreport_definitions platform)
