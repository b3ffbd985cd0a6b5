# Sources of this area: target_sources(userreport_definitions PRIVATE ...)
# The page setup dialog and the number formats both sheet windows share, and
# the two-decimal rounding their size boxes show.
target_sources(userreport_definitions PRIVATE
    viewer/truncatefloat.cpp viewer/truncatefloat.h
    designer/frmuserreppagesetup.cpp designer/frmuserreppagesetup.h
    designer/numberformatrules.cpp designer/numberformatrules.h
    designer/numberformatpopup.cpp designer/numberformatpopup.h
    designer/numberformatdialog.cpp designer/numberformatdialog.h
    designer/numberformatcommands.cpp designer/numberformatcommands.h
    designer/datetimeroom.cpp designer/datetimeroom.h
)
