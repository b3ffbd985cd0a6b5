/*
 * Keeps each line and its attached pointer together in one list, so an index names both. Look-ups
 * walk from the front and return the first match, which hides later duplicates. Positions out of
 * range are ignored or give empty results.
 */
#include "corelink/stringlist.h"

namespace corelink {

int StringList::Add(const QString &text)
{
    return AddObject(text, nullptr);
}

int StringList::AddObject(const QString &text, const void *object)
{
    m_lines.append(Line { text, object });
    return Count() - 1;
}

// Later lines move down by one, so indexes held by callers change meaning.
void StringList::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_lines.removeAt(index);
}

void StringList::Clear()
{
    m_lines.clear();
}

QString StringList::Strings(int index) const
{
    return index >= 0 && index < Count() ? m_lines.at(index).text : QString();
}

const void *StringList::Objects(int index) const
{
    return index >= 0 && index < Count() ? m_lines.at(index).object : nullptr;
}

int StringList::IndexOf(const QString &text) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_lines.at(i).text.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int StringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString &line = m_lines.at(i).text;
        const int eq = line.indexOf(QLatin1Char('='));
        // A line without '=' never matches, even for an empty name.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString StringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    if (i < 0)
        return QString();
    const QString &line = m_lines.at(i).text;
    // Cut at the first '=', so "a=b=c" gives "b=c". An empty value looks like a missing name;
    // IndexOfName tells them apart.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

} // namespace corelink
