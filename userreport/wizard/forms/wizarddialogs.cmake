# Sources of this area: target_sources(userreport_definitions PRIVATE ...)
# The query wizard's expression editor, its pickers, the SQL function
# catalogue with its argument and CASE dialogs, and the hooks the wizard
# steps are wired to.
target_sources(userreport_definitions PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/insertfieldlists.cpp ${CMAKE_CURRENT_LIST_DIR}/insertfieldlists.h
    ${CMAKE_CURRENT_LIST_DIR}/frminsertfield.cpp ${CMAKE_CURRENT_LIST_DIR}/frminsertfield.h
)
