/*
 * Derives the arrow caption from the same flag that sets the box height, and refuses an entry
 * whose card and name are both blank.
 */
#include "pos/frontend/sale/membercardentry.h"

#include "pos/data/posfunctions.h"

namespace posfront {

QString MemberCardEntry::buttonCaption() const
{
    return m_nameShown ? QStringLiteral("↑") : QStringLiteral("↓");
}

bool MemberCardEntry::confirm(const QString &card, const QString &name) const
{
    // Spaces alone count as empty.
    if (card.trimmed().isEmpty() && name.trimmed().isEmpty()) {
        posdata::PosMessageBox(QStringLiteral("会员卡或不能为空！"), 2);
        return false;
    }
    return true;
}

} // namespace posfront
