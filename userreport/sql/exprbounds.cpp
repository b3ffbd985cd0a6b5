/*
 * Enforces the limits on translating one report statement by throwing a platform::Exception as
 * soon as one would be passed. StatementText checks each assignment, append and join before it
 * copies the characters. ExprDepth counts nesting through Step objects, whose destructors give the
 * levels back, and separately records the deepest level reached, which startReach and endReach
 * measure for one stretch of work.
 */
#include "userreport/sql/exprbounds.h"

#include "platform/exception.h"

#include <algorithm>

namespace userreport {

namespace {

[[noreturn]] void refuseDepth()
{
    throw platform::Exception(QStringLiteral("表达式嵌套太深,最多%1层").arg(MostExpressionDepth));
}

} // namespace

void checkWrittenLength(qsizetype length)
{
    if (length > MostStatementLength)
        throw platform::Exception(QStringLiteral("报表语句太长,写出的 SQL 超过%1个字符").arg(MostStatementLength));
}

void checkWrittenDepth(int depth)
{
    if (depth > MostWrittenDepth)
        throw platform::Exception(QStringLiteral("报表语句写出的 SQL 嵌套太深,最多%1层").arg(MostWrittenDepth));
}

void checkReadLength(qsizetype length)
{
    if (length > MostStatementReading)
        throw platform::Exception(QStringLiteral("报表的表达式太长,一条语句读入超过%1个字符").arg(MostStatementReading));
}

StatementText::StatementText(const QString &text)
{
    *this = text;
}

StatementText &StatementText::operator=(const QString &text)
{
    // Checked before m_text changes, so a refused assignment leaves the old text in place.
    checkWrittenLength(text.size());
    m_text = text;
    return *this;
}

StatementText &StatementText::operator+=(QStringView more)
{
    checkWrittenLength(m_text.size() + more.size());
    m_text += more;
    return *this;
}

StatementText StatementText::joined(std::initializer_list<QStringView> pieces)
{
    qsizetype length = 0;
    for (const QStringView piece : pieces)
        length += piece.size();
    checkWrittenLength(length);
    StatementText text;
    text.m_text.reserve(length);
    for (const QStringView piece : pieces)
        text.m_text += piece;
    return text;
}

// Only the record moves, not the current level: at level 250, reach(6) records 256 and reach(7) is
// refused.
void ExprDepth::reach(int levels)
{
    if (m_depth + levels > MostExpressionDepth)
        refuseDepth();
    m_deepest = std::max(m_deepest, m_depth + levels);
}

// Pairs nest: if the record was 9 and the level is 3, measuring restarts from 3, and endReach(9)
// puts back at least 9.
int ExprDepth::startReach()
{
    const int before = m_deepest;
    m_deepest = m_depth;
    return before;
}

void ExprDepth::endReach(int before)
{
    m_deepest = std::max(m_deepest, before);
}

void ExprDepth::enter()
{
    if (m_depth >= MostExpressionDepth)
        refuseDepth();
    ++m_depth;
    m_deepest = std::max(m_deepest, m_depth);
}

ExprDepth::Step::Step(ExprDepth &depth, int levels)
    : m_depth(depth)
{
    for (int k = 0; k < levels; ++k)
        more();
}

ExprDepth::Step::~Step()
{
    m_depth.m_depth -= m_levels;
}

void ExprDepth::Step::more()
{
    // enter may throw, so the level is counted only afterwards; the destructor then gives back
    // just the levels really taken.
    m_depth.enter();
    ++m_levels;
}

} // namespace userreport
