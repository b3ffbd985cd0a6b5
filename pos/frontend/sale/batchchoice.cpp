/*
 * Cursor moves only return text, empty for a row out of range; the choice changes on Enter,
 * trimmed and accepted even when blank, or on Esc.
 */
#include "pos/frontend/sale/batchchoice.h"

namespace posfront {

BatchChoice::BatchChoice(QList<BatchRow> rows)
    : m_rows(std::move(rows))
{
}

QString BatchChoice::rowChanged(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).batchCode : QString();
}

void BatchChoice::enter(const QString &editText)
{
    m_chosen = editText.trimmed();
    m_accepted = true;
}

void BatchChoice::escape()
{
    m_chosen.clear();
    m_accepted = false;
}

} // namespace posfront
