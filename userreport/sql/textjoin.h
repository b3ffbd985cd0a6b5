#pragma once

// Texts joined in a translated expression: "||", and "+" next to a text
// (the old server joined texts with "+"). An operand that is not known to be
// a text is read as one through TextOf, so a number joins as its text by the
// rule the text functions read it ("45.505元" for 45.5050 on every engine,
// never the engine's own text of the number, and never a number sum that
// drops the text). The translator tells it what it writes, in order, before
// writing each operator or other token; the joins are rewritten in place.

#include <QList>
#include <QString>
#include <QStringView>

namespace userreport {

class TextJoins
{
public:
    // Without `readsNumbers` (the old server's own text) only "+" between two
    // texts becomes "||", and nothing is read through TextOf.
    TextJoins(QString &sql, bool readsNumbers);

    // An operand just written from `start` on: a literal, a reference, a
    // word, a call or a parameter.
    void operand(qsizetype start, bool isText);
    // An operator ("+", "-", "*", "/", "%" or "||") about to be written.
    void arithmetic(QStringView op);
    // A "(" about to be written that opens a group, and the ")" closing it.
    void open();
    void close();
    // Anything else about to be written (a comparison, a keyword, a comma):
    // the expression before it ends.
    void other();
    // The end of the text.
    void finish();

    // How often the SQL written so far was changed.
    int edits() const { return m_edits; }

private:
    struct Level
    {
        qsizetype openAt = -1; // where the group's "(" stands
        bool afterOperand = false;
        bool inTerm = false; // after "*", "/" or "%"
        qsizetype signAt = -1; // a sign before the next operand
        qsizetype chainStart = -1; // where the operands joined by + - || begin
        bool chainText = false;
        qsizetype termStart = -1; // the operand, or product, last written
        bool termText = false;
        bool broken = false; // more than one chain in the group
        qsizetype joinAt = -1; // a "+" or "||" waiting for its right operand
        bool joinIsPlus = false;
        bool leftText = false;
    };
    void endTerm(Level &level, qsizetype end);
    void endChain(Level &level);
    void wrap(qsizetype start, qsizetype end);

    QString &m_sql;
    bool m_readsNumbers;
    QList<Level> m_levels;
    int m_edits = 0;
};

} // namespace userreport
