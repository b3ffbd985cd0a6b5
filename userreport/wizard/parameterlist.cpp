/*
 * Changes a definition's parameters directly through m_query, with no working copy, so a
 * successful call takes effect at once. The name is the key, compared without letter case. Adding
 * and editing first check its characters and then look for a twin, and both refusals throw before
 * the list is touched.
 */
#include "userreport/wizard/parameterlist.h"

#include "platform/exception.h"

namespace userreport {

namespace {

// 参数("name") ends at the first '"' or ')', a line break splits a stored
// parameter line, and control characters separate the scheme's fields.
void checkParameterName(const QString &name)
{
    for (const QChar c : name)
        if (c == u'"' || c == u')' || c.unicode() < 0x20)
            throw platform::Exception(ParameterNameRefusedText);
}

} // namespace

int ParameterList::find(const QString &name) const
{
    for (int i = 0; i < m_query.Parameters.count(); ++i)
        if (m_query.Parameters[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ParameterList::AddParameter(const QString &name, const QString &dataType, const QString &description)
{
    checkParameterName(name);
    if (find(name) >= 0)
        throw platform::Exception(QStringLiteral("参数已存在!"));
    auto p = std::make_unique<TRepParameter>();
    p->Name = name;
    p->DataType = dataType;
    p->Description = description;
    m_query.Parameters.add(std::move(p));
}

void ParameterList::EditParameter(
    int i, const QString &name, const QString &dataType, const QString &description)
{
    checkParameterName(name);
    const int other = find(name);
    // Finding the edited parameter itself is no clash, so it may keep its name or change only the
    // letter case.
    if (other >= 0 && other != i)
        throw platform::Exception(QStringLiteral("参数已存在!"));
    // Starts from a copy, so whatever the three assignments below do not set is carried over. `i`
    // must be a valid index here.
    auto p = std::make_unique<TRepParameter>(*m_query.Parameters[i]);
    p->Name = name;
    p->DataType = dataType;
    p->Description = description;
    // Same place, new key.
    std::vector<std::unique_ptr<TRepParameter>> rest;
    // The new entry is added at the end, so the later ones are copied out and appended again
    // behind it. With A, B, C, D and i = 1, C and D go to `rest`, B is removed, and the new B, C
    // and D follow A. The entries after `i` are then new objects, so pointers to the old ones must
    // not be kept.
    while (m_query.Parameters.count() > i + 1) {
        rest.push_back(std::make_unique<TRepParameter>(*m_query.Parameters[i + 1]));
        m_query.Parameters.removeAt(i + 1);
    }
    m_query.Parameters.removeAt(i);
    m_query.Parameters.add(std::move(p));
    for (auto &r : rest)
        m_query.Parameters.add(std::move(r));
}

void ParameterList::DeleteParameter(int i)
{
    // An index out of range, such as -1 for no selection, is ignored.
    if (i >= 0 && i < m_query.Parameters.count())
        m_query.Parameters.removeAt(i);
}

QString ParameterList::caption(const TRepParameter &p)
{
    return p.Name + QStringLiteral("  (") + p.DataType + QLatin1Char(')');
}

} // namespace userreport
