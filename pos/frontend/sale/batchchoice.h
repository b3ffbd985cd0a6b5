#pragma once

#include "pos/frontend/sale/commoditylookup.h"

#include <QList>
#include <QString>

// The batch list of a commodity being sold: the edit follows the list's
// cursor, Enter takes what the edit holds (a number not in the list too),
// Esc takes none and the sale goes on without a batch.

namespace posfront {

class BatchChoice
{
public:
    explicit BatchChoice(QList<BatchRow> rows = {});

    const QList<BatchRow> &rows() const { return m_rows; }
    // The list's cursor moved: the text the edit shows now.
    QString rowChanged(int row) const;
    void enter(const QString &editText);
    void escape();

    bool accepted() const { return m_accepted; }
    // Empty after Esc or before any key.
    const QString &chosen() const { return m_chosen; }

private:
    QList<BatchRow> m_rows;
    QString m_chosen;
    bool m_accepted = false;
};

} // namespace posfront
