#pragma once

// What translating one report statement may cost, measured on the work done
// rather than on the forms written: how deep reading and writing go (every
// recursive step of the parser and of the writer, whatever the node, and on
// into the output fields an expression names), how much expression text is
// read, and how long the written SQL grows. Past a bound the report is
// refused by name.

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace userreport {

// The deepest the work goes: each step of the reader into a bracket, call,
// CASE, CAST or prefix operator, each link of a chain of comparisons, LIKE,
// IN, BETWEEN, IS, "::" and COLLATE (each holds the ones before it), and each
// node the writer writes inside another counts one level, carried into the
// output fields a reference names.
inline constexpr int MostExpressionDepth = 256;

// The longest expression read: far beyond any report, and small enough that
// reading one stays quick.
inline constexpr qsizetype MostExpressionLength = 65536;

// The longest SQL text written for one statement.
inline constexpr qsizetype MostStatementLength = 1 << 20;

// The deepest a written expression may go, as an engine's parser nests it:
// SQLite refuses a tree deeper than 1000 nodes and PostgreSQL's work and
// memory grow with the depth, so SQL deeper than SQLite's own 1000, less room
// for the statement around it (a total, a condition joined to the joins'),
// is refused by name before either engine reads it. A rule may write more
// levels than it read (a call wrapped in the function that reads its
// argument), and a chain of operators, one level to the reader, is one level
// per operator to the engines: the writer counts each node as it writes it.
inline constexpr int MostWrittenDepth = 960;

// The most expression text read for one statement, every text the reader
// reads counted (an output field once, and again where it is an outermost
// expression of its own): what is read costs work whatever it writes (a
// comment is written as one blank).
inline constexpr qsizetype MostStatementReading = 1 << 20;

// Raise the length refusals when `length` is past MostStatementLength
// (written) or MostStatementReading (read).
void checkWrittenLength(qsizetype length);
void checkReadLength(qsizetype length);
// Refuses a piece written deeper than MostWrittenDepth by name.
void checkWrittenDepth(int depth);

// The one sink every piece of a report statement is written through, by the
// writer, the dialect's rules, the translator and the generator alike: an
// assignment or append is checked before the text grows, so no piece holds
// more than MostStatementLength characters, not even for an instant.
class StatementText
{
public:
    StatementText() = default;
    StatementText(const QString &text); // NOLINT: checked on the way in
    StatementText &operator=(const QString &text);
    StatementText &operator+=(QStringView more);
    StatementText &operator+=(const QString &more) { return *this += QStringView(more); }
    StatementText &operator+=(const StatementText &more) { return *this += QStringView(more.m_text); }
    StatementText &operator+=(QChar more) { return *this += QStringView(&more, 1); }

    const QString &text() const { return m_text; }
    operator const QString &() const { return m_text; } // NOLINT: read freely
    qsizetype size() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    void clear() { m_text.clear(); }

    // Pieces joined: their length is checked before any of them is copied.
    static StatementText joined(std::initializer_list<QStringView> pieces);

private:
    QString m_text;
};

// The depth of the work in progress, shared by the reader and the writer of
// every expression one statement translates.
class ExprDepth
{
public:
    int current() const { return m_depth; }
    // The deepest level reached since `startReach`, which returns the one
    // before for `endReach` to keep.
    int deepest() const { return m_deepest; }
    int startReach();
    void endReach(int before);
    // Work done elsewhere that went `levels` below the current level, counted
    // as if done here: raises past the bound.
    void reach(int levels);

    // One level deeper for the step's lifetime; `more` adds levels as a chain grows.
    class Step
    {
    public:
        explicit Step(ExprDepth &depth, int levels = 1);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;
        void more();

    private:
        ExprDepth &m_depth;
        int m_levels = 0;
    };

private:
    void enter();

    int m_depth = 0;
    int m_deepest = 0;
};

} // namespace userreport
