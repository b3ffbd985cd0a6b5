/*
 * Saves a query through the store and remembers the row id it returns, so that later saves and the
 * layout size lookup use the same row. The two refusal methods turn the query's name and the
 * layout size into a text for the user. An object without a store cancels a save and reports 0
 * bytes.
 */
#include "userreport/wizard/savedreport.h"

#include "userreport/definitions/reportstore.h"

namespace userreport {

SavedReport::SavedReport(ReportStore &store, int queryId, const QString &owner)
    : m_store(&store)
    , m_queryId(queryId)
    , m_owner(owner)
{
}

SavedReport::Outcome SavedReport::save(TRepQuery &query, QString &message, const QDate &today)
{
    message.clear();
    if (!m_store)
        return Outcome::Cancelled;
    QString name;
    // A query that already has a name goes to the store with `name` empty. An unset askName counts
    // as a cancel.
    if (query.Name == UnnamedReport) {
        const std::optional<QString> asked = askName ? askName() : std::nullopt;
        if (!asked)
            return Outcome::Cancelled;
        name = *asked;
    }
    try {
        // If the store throws, the assignment is skipped and m_queryId keeps its old row.
        m_queryId = m_store->save(query, m_queryId, name, m_owner, today);
    } catch (const platform::Exception &e) {
        message = e.message();
        return Outcome::Refused;
    }
    return Outcome::Saved;
}

qsizetype SavedReport::workbookBytes() const
{
    if (!m_store || m_queryId == 0)
        return 0;
    return m_store->workbookBytes(m_queryId);
}

QString SavedReport::previewRefusal(const TRepQuery &query) const
{
    if (query.Name == UnnamedReport)
        return QStringLiteral("请先保存查询方案!");
    // Without a store the preview call looks for the layout itself.
    if (m_store && !hasLayout())
        return QStringLiteral("请先设计报表格式!");
    return QString();
}

QString SavedReport::designRefusal(const TRepQuery &query) const
{
    if (query.Name == UnnamedReport)
        return QStringLiteral("请先保存查询方案!");
    return QString();
}

} // namespace userreport
