#pragma once

#include "platform/db/memdataset.h"
#include "server/loginlog.h"

#include <QHash>

namespace widgets {
class TFlatDBGrid;
}

namespace platform {
class DataSource;
}

namespace server {

// The login log as the window's dataset: one record per log row, with the
// column titles the operator knows. Read-only: the log is changed by the
// service only, each refresh replaces the records.
class LoginLogDataSet : public platform::MemDataSet
{
public:
    LoginLogDataSet();

    // Replaces the records, keeping the cursor on the same log entry when it is still there.
    void setRows(const QList<LoginRow> &rows);
    // Puts changed entries in place and appends new ones; the cursor stays.
    void mergeRows(const QList<LoginRow> &changes);
    const QList<LoginRow> &rows() const { return m_rows; }
    // The log row under the cursor (the grid may have sorted the records), or
    // null. Valid until the next change of the rows: copy it to keep it.
    const LoginRow *currentRow() const;

private:
    template<class Change> void changeRecords(Change change);

    QList<LoginRow> m_rows;
    QHash<qint64, qsizetype> m_index; // LogID -> place in m_rows
    QHash<qint64, platform::TBookmarkStr> m_bookmarks; // LogID -> its record, found without a search
};

// Puts the log on the window's flat grid, read-only, entry number and
// register user hidden: the one place that knows how the log is shown.
void showLoginLog(widgets::TFlatDBGrid *grid, platform::DataSource *source);

} // namespace server
