#pragma once

// The entry points of libQuillon.so, bound by name by the host: load registers
// "SHOWUSERREPORT" (and "PRINTUSERREPORT", a stored report printed to a PDF
// file without a window), unload takes the registrations back and frees the
// data module, so the module can be unloaded and loaded again.

#include "corelink/tsparams.h"

#include <QString>

extern "C" {
Q_DECL_EXPORT void UserReportLoad();
Q_DECL_EXPORT void UserReportUnload();
Q_DECL_EXPORT qint32 UserReportCall(const QString &name, const QString &text, corelink::TSParams *params);
Q_DECL_EXPORT void ShowUserReport(const QString &op, qint32 accountBooksId, bool canBrowse, bool canAddNew,
    bool canEdit, bool canDelete, quint8 viewType);
}

namespace userreport {
// The interface names the plug-in answers.
inline const QString ShowUserReportName = QStringLiteral("SHOWUSERREPORT");
// Bag: "Operator", "iAccountBooksID", "ReportName", "PdfFile" and "Parameters"
// (one NAME=VALUE a line; may be missing). Answers the number of pages; a
// failure (no bag, an unknown parameter or a refused value among them) is
// raised with its reason and no file is made.
inline const QString PrintUserReportName = QStringLiteral("PRINTUSERREPORT");
}
