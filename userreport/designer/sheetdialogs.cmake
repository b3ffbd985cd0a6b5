# Sources of this area: target_sources(userreport_definitions PRIVATE ...)
# The page setup dialog and the number formats both sheet windows share, and
# the two-decimal rounding their size boxes show.
target_sources(userreport_definitions PRIVATE
    viewer/truncatefloat.cpp viewer/truncatefloat.h
    designer/frmuserreppagesetup.cpp designer/frmuserreppagesetup.h
)
