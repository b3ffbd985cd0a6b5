# The print-style designer: the band model, its storage, the window and the
# design command of the query result window.
target_sources(userreport_definitions PRIVATE
    designer/bandlayout.cpp designer/bandlayout.h
    designer/printstylestorage.cpp designer/printstylestorage.h
    designer/frmdesignprintstyle.cpp designer/frmdesignprintstyle.h
    designer/designcommand.cpp designer/designcommand.h
)
