# Sources of this area: target_sources(userreport_definitions PRIVATE ...)
target_sources(userreport_definitions PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/modalrun.h
    ${CMAKE_CURRENT_LIST_DIR}/sheetformatrules.cpp ${CMAKE_CURRENT_LIST_DIR}/sheetformatrules.h
    ${CMAKE_CURRENT_LIST_DIR}/toolbarglyphs.cpp ${CMAKE_CURRENT_LIST_DIR}/toolbarglyphs.h
    ${CMAKE_CURRENT_LIST_DIR}/borderpresetpopup.cpp ${CMAKE_CURRENT_LIST_DIR}/borderpresetpopup.h
    ${CMAKE_CURRENT_LIST_DIR}/frmalign.cpp ${CMAKE_CURRENT_LIST_DIR}/frmalign.h
    ${CMAKE_CURRENT_LIST_DIR}/frmsetcell.cpp ${CMAKE_CURRENT_LIST_DIR}/frmsetcell.h
    ${CMAKE_CURRENT_LIST_DIR}/sheetformatcommands.cpp ${CMAKE_CURRENT_LIST_DIR}/sheetformatcommands.h
)
target_sources(userreport_definitions PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/reportfiletypes.cpp ${CMAKE_CURRENT_LIST_DIR}/reportfiletypes.h
    ${CMAKE_CURRENT_LIST_DIR}/frmshowrep.cpp ${CMAKE_CURRENT_LIST_DIR}/frmshowrep.h
    ${CMAKE_CURRENT_LIST_DIR}/reputils.cpp ${CMAKE_CURRENT_LIST_DIR}/reputils.h
    ${CMAKE_CURRENT_LIST_DIR}/reportpreview.cpp ${CMAKE_CURRENT_LIST_DIR}/reportpreview.h
)
