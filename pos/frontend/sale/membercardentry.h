#pragma once

#include <QString>

// The member-card box without its window: the name line shown or hidden by
// its arrow button, and the rule that a card number or a name is needed.

namespace posfront {

class MemberCardEntry
{
public:
    bool nameShown() const { return m_nameShown; }
    void toggleName() { m_nameShown = !m_nameShown; }
    // The arrow button's caption and the box's height for the name line's state.
    QString buttonCaption() const;
    int formHeight() const { return m_nameShown ? 150 : 106; }
    // OK: false, after telling the cashier, when both are empty.
    bool confirm(const QString &card, const QString &name) const;

private:
    bool m_nameShown = false;
};

} // namespace posfront
