# Sources of this area: target_sources(userreport_definitions PRIVATE ...)
# The query wizard's expression editor, its pickers, the SQL function
# catalogue with its argument and CASE dialogs, and the hooks the wizard
# steps are wired to.
target_sources(userreport_definitions PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/wizarddialogparts.cpp ${CMAKE_CURRENT_LIST_DIR}/wizarddialogparts.h
    ${CMAKE_CURRENT_LIST_DIR}/insertfieldlists.cpp ${CMAKE_CURRENT_LIST_DIR}/insertfieldlists.h
    ${CMAKE_CURRENT_LIST_DIR}/frminsertfield.cpp ${CMAKE_CURRENT_LIST_DIR}/frminsertfield.h
    ${CMAKE_CURRENT_LIST_DIR}/frminsertlike.cpp ${CMAKE_CURRENT_LIST_DIR}/frminsertlike.h
    ${CMAKE_CURRENT_LIST_DIR}/frminputrepname.cpp ${CMAKE_CURRENT_LIST_DIR}/frminputrepname.h
    ${CMAKE_CURRENT_LIST_DIR}/frmsetexpr.cpp ${CMAKE_CURRENT_LIST_DIR}/frmsetexpr.h
    ${CMAKE_CURRENT_LIST_DIR}/frminsertsqlfunc.cpp ${CMAKE_CURRENT_LIST_DIR}/frminsertsqlfunc.h
    ${CMAKE_CURRENT_LIST_DIR}/frmfuncargument.cpp ${CMAKE_CURRENT_LIST_DIR}/frmfuncargument.h
    ${CMAKE_CURRENT_LIST_DIR}/casepaircheck.cpp ${CMAKE_CURRENT_LIST_DIR}/casepaircheck.h
    ${CMAKE_CURRENT_LIST_DIR}/frmcasefunc.cpp ${CMAKE_CURRENT_LIST_DIR}/frmcasefunc.h
    ${CMAKE_CURRENT_LIST_DIR}/frmcasefuncitem.cpp ${CMAKE_CURRENT_LIST_DIR}/frmcasefuncitem.h
    ${CMAKE_CURRENT_LIST_DIR}/wizarddialoghooks.cpp ${CMAKE_CURRENT_LIST_DIR}/wizarddialoghooks.h
)
