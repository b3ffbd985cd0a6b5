#pragma once

#include "platform/db/dataset.h"
#include "platform/db/table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

enum TBatchMode { batAppend, batCopy };

// Copies the rows of a dataset into a table. A row the table refuses is not
// dropped silently: it is listed as a key violation or a problem record with
// its values and the engine's reason.
class BatchMove
{
public:
    struct Rejected
    {
        int sourceRecNo = 0;          // 1-based position in the source
        QVariantList values;          // as they were offered, in destination column order
        QString reason;
        int errorCode = 0;
    };

    DataSet *Source = nullptr;
    Table *Destination = nullptr;
    TBatchMode Mode = batAppend;
    // "Dest=Source" lines; empty means every source field into the column of the same name.
    QStringList Mappings;
    bool AbortOnKeyViol = true;
    bool AbortOnProblem = true;
    int RecordCount = 0; // 0: all rows

    // Runs in one transaction (or the caller's). An abort rolls back every row
    // and throws the engine error; otherwise the good rows are committed.
    void Execute();

    int MovedCount() const { return m_moved; }
    int KeyViolCount() const { return int(m_keyViolations.size()); }
    int ProblemCount() const { return int(m_problems.size()); }
    const QList<Rejected> &keyViolations() const { return m_keyViolations; }
    const QList<Rejected> &problems() const { return m_problems; }
    // The columns the values of a Rejected row belong to.
    const QStringList &destinationColumns() const { return m_columns; }

private:
    int m_moved = 0;
    QList<Rejected> m_keyViolations;
    QList<Rejected> m_problems;
    QStringList m_columns;
};

} // namespace platform
