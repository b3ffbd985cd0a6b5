#pragma once

// The stored row a result window works on: saving the scheme into it (asking
// for a name the first time) and whether a print layout has been designed for
// it. A save that fails writes nothing and leaves the scheme as it was.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace userreport {

class ReportStore;
class TRepQuery;

// A stored workbook shorter than this holds no layout.
constexpr int MinWorkbookBytes = 10;

class SavedReport
{
public:
    // No store: nothing can be saved and no layout is found.
    SavedReport() = default;
    SavedReport(ReportStore &store, int queryId, const QString &owner);

    // The new-report-name dialog; no value is a cancel.
    std::function<std::optional<QString>()> askName;

    enum class Outcome { Saved, Cancelled, Refused };
    // SaveQueryScheme. Refused: `message` says why (a taken or empty name, a
    // database failure); nothing was written.
    Outcome save(TRepQuery &query, QString &message, const QDate &today = QDate::currentDate());

    int queryId() const { return m_queryId; }
    qsizetype workbookBytes() const;
    bool hasLayout() const { return workbookBytes() >= MinWorkbookBytes; }

    // Why the preview or the design command cannot run yet; empty when it can.
    // Without a store only the name is checked.
    QString previewRefusal(const TRepQuery &query) const;
    QString designRefusal(const TRepQuery &query) const;

private:
    ReportStore *m_store = nullptr;
    int m_queryId = 0;
    QString m_owner;
};

} // namespace userreport
