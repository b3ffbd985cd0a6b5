# The expression dialogs: cell expression, function picker and arguments, group condition.
target_sources(userreport_definitions PRIVATE
    designer/reportexprpieces.cpp designer/reportexprpieces.h
    designer/repfunccatalogue.cpp designer/repfunccatalogue.h
    designer/repfuncarguments.cpp designer/repfuncarguments.h
    designer/frmsetexpression.cpp designer/frmsetexpression.h
    designer/frmrepfunc.cpp designer/frmrepfunc.h
    designer/frmrepfuncargument.cpp designer/frmrepfuncargument.h
    designer/frmsetgroup.cpp designer/frmsetgroup.h
)
