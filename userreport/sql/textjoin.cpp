/*
 * Follows the SQL while it is being written and, once both sides of a join are known, turns "+"
 * into "||" and wraps operands in TextOf. Each open parenthesis has its own Level, holding places
 * in the shared string: the chain's start, the current term and an operator waiting for its right
 * side. Operators and separators end terms through endTerm, which does the rewriting, and close
 * hands a finished group to the level around it as one operand. The recorded places hold only
 * while the caller appends and reports tokens in order.
 */
#include "userreport/sql/textjoin.h"

namespace userreport {

namespace {

const QString TextRead = QStringLiteral("TextOf(");

} // namespace

TextJoins::TextJoins(QString &sql, bool readsNumbers)
    : m_sql(sql)
    , m_readsNumbers(readsNumbers)
{
    m_levels.append(Level());
}

void TextJoins::wrap(qsizetype start, qsizetype end)
{
    // The ")" goes in first, since an insertion at start would move end.
    m_sql.insert(end, QLatin1Char(')'));
    m_sql.insert(start, TextRead);
    ++m_edits;
}

void TextJoins::operand(qsizetype start, bool isText)
{
    Level *level = &m_levels.last();
    // Two operands in a row (a CASE's parts, a cast's type): no join to read.
    if (level->afterOperand) {
        endChain(*level);
        level->broken = true;
    }
    // A sign counts as part of its operand, so a wrap gives TextOf(-5) and not -TextOf(5).
    const qsizetype begin = level->signAt >= 0 ? level->signAt : start;
    level->signAt = -1;
    if (level->inTerm) {
        // A product or quotient is a number, whatever its factors.
        level->termText = false;
        level->inTerm = false;
    } else {
        level->termStart = begin;
        level->termText = isText;
        if (level->chainStart < 0)
            level->chainStart = begin;
    }
    level->afterOperand = true;
}

void TextJoins::endTerm(Level &level, qsizetype end)
{
    if (level.termStart < 0)
        return;
    const bool termText = level.termText;
    if (level.joinAt >= 0) {
        // With readsNumbers, 1+2+'a' keeps 1+2 as a sum that is no text; the second "+" then meets
        // a text, and the result is TextOf(1+2)||'a'.
        const bool joins = m_readsNumbers ? !level.joinIsPlus || level.leftText || termText
                                          : level.joinIsPlus && level.leftText && termText;
        if (joins) {
            // From the right, so that the places to the left still hold.
            if (!termText)
                wrap(level.termStart, end);
            if (level.joinIsPlus) {
                m_sql.replace(level.joinAt, 1, QStringLiteral("||"));
                ++m_edits;
            }
            if (!level.leftText)
                wrap(level.chainStart, level.joinAt);
        }
        level.chainText = joins || (!level.joinIsPlus && level.leftText && termText);
        level.joinAt = -1;
    } else if (level.termStart == level.chainStart) {
        level.chainText = termText;
    } else {
        level.chainText = false;
    }
    level.termStart = -1;
}

void TextJoins::arithmetic(QStringView op)
{
    Level &level = m_levels.last();
    if (!level.afterOperand) {
        if ((op == u"+" || op == u"-") && level.signAt < 0)
            level.signAt = m_sql.size();
        return;
    }
    level.afterOperand = false;
    // The term stays open, as a product binds tighter than a join: 'a'+2*3 wraps 2*3 whole.
    if (op == u"*" || op == u"/" || op == u"%") {
        level.inTerm = true;
        return;
    }
    endTerm(level, m_sql.size());
    if (op == u"-") {
        level.chainText = false;
        return;
    }
    // Taken after endTerm, which may have lengthened the SQL.
    level.joinAt = m_sql.size();
    level.joinIsPlus = op == u"+";
    level.leftText = level.chainText;
}

void TextJoins::endChain(Level &level)
{
    if (level.afterOperand)
        endTerm(level, m_sql.size());
    // A chain that ended marks the group as broken, so close does not take ('a','b') for one text.
    const bool broken = level.broken || level.chainStart >= 0;
    const qsizetype openAt = level.openAt;
    level = Level();
    level.openAt = openAt;
    level.broken = broken;
}

void TextJoins::other()
{
    endChain(m_levels.last());
}

void TextJoins::open()
{
    Level &level = m_levels.last();
    // A parenthesis after an operand belongs to it (a call the translator
    // does not know): its group is read on its own.
    if (level.afterOperand)
        other();
    Level group;
    group.openAt = m_sql.size();
    m_levels.append(group);
}

void TextJoins::close()
{
    // The bottom level must stay, as the other methods read m_levels.last(); a stray ")" only ends
    // the chain.
    if (m_levels.size() == 1) {
        other();
        return;
    }
    Level &inner = m_levels.last();
    const bool wasBroken = inner.broken;
    const bool hasOperand = inner.afterOperand;
    endTerm(inner, m_sql.size());
    const bool isText = !wasBroken && hasOperand && inner.chainText;
    // Copied before removeLast, which destroys the level inner refers to.
    const qsizetype openAt = inner.openAt;
    m_levels.removeLast();
    operand(openAt, isText);
}

void TextJoins::finish()
{
    // Groups left open end from the innermost outwards, so each edit lies to the right of the
    // places the outer levels hold.
    while (m_levels.size() > 1) {
        endChain(m_levels.last());
        m_levels.removeLast();
    }
    endChain(m_levels.last());
}

} // namespace userreport
