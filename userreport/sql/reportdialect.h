#pragma once

// How a generated report statement differs between database engines. The
// generator writes the old server's text; a dialect changes only the few
// places where the engines we run on read it otherwise.

#include "platform/db/serverresolver.h"
#include "userreport/sql/exprbounds.h"
#include "userreport/sql/valuekind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace userreport {

struct CastType;

// A piece of written SQL (an argument of a call, a rule's result) and what
// the tree knows of it, so that no rule reads the text again: its shape, and
// the levels an engine's parser nests it to, at least as many as SQLite
// counts (one per call, operator, CASE, CAST and COLLATE; a bracket alone none).
struct CallArgument
{
    StatementText sql;
    bool numberLiteral = false; // digits with a sign or a point
    bool textLiteral = false; // one '...' text
    // A call the dialect wrote of a function that gives a number (a text) as
    // the rules read one (argumenttext.h): nothing to read again.
    bool numberCall = false;
    bool textCall = false;
    int depth = 1; // a name, a literal or a marker
    // An output field's text inline at its top level (exprwriter.h's Written),
    // kept by a rule that writes the piece as it is.
    bool open = false;
};

// A rule's own text or a piece it writes around it.
struct SqlPiece
{
    SqlPiece(QStringView text) // NOLINT: a rule's own text
        : text(text)
    {
    }
    SqlPiece(const char16_t *text) // NOLINT
        : text(text)
    {
    }
    SqlPiece(const QString &text) // NOLINT
        : text(text)
    {
    }
    SqlPiece(const CallArgument &piece) // NOLINT: a piece written before
        : text(piece.sql.text())
        , depth(piece.depth)
    {
    }
    QStringView text;
    int depth = 0;
};

// The pieces side by side through the one sink of the statement, `levels`
// deeper than the deepest: what a rule writes around what it was given.
CallArgument nested(int levels, std::initializer_list<SqlPiece> pieces);

// A count of days added to a date, or taken from it.
struct DayStep
{
    CallArgument count;
    bool minus = false;
};

class ReportDialect
{
public:
    virtual ~ReportDialect() = default;

    // The old server's text, as the wizard shows it and as stored reports expect.
    static const ReportDialect &original();
    // The dialect of the engine a statement is run on.
    static const ReportDialect &forEngine(platform::Engine engine);

    // A date literal of a test statement, before any parameter has a value.
    virtual QString testDateLiteral() const { return QStringLiteral("'01/01/2000'"); }

    // A group put in front of the views joined so far, keeping all of its rows.
    virtual StatementText frontJoin(
        const QString &groupText, const QString &joined, const QString &condition) const;

    // The name the engine knows a function by that users write in the old
    // server's spelling (`name` as written, directly before its "(").
    virtual QString functionName(const QString &name) const { return name; }

    // A whole call of a function of the catalogue, as the engine runs it with
    // the old server's meaning: `arguments` are already translated. A call the
    // dialect does not know, or with another number of arguments, is kept as
    // written (with functionName), so the engine's own message tells why.
    // The call comes back as an argument of the next.
    virtual CallArgument functionCall(const QString &name, const QList<CallArgument> &arguments) const;

    // The one count of DATEADD(day, ...) for a run of counts added to and taken
    // from one date ([日期] + 1 - [天数] + ...): each count's fraction dropped,
    // as DATEADD drops it, and the whole counts summed.
    virtual CallArgument dayCount(const QList<DayStep> &steps) const;

    // Whether a number joined to a text ("||", or "+" beside a text) is read
    // as its text through TextOf, the same on every engine.
    virtual bool readsJoinedNumbers() const { return false; }

    // A total's argument (SUM, AVG) as the engine is to add it: exactly (the
    // sum of doubles as numerics on PostgreSQL), a text as its number or, when
    // it reads as none, left out.
    virtual CallArgument totalArgument(const CallArgument &x) const { return x; }

    // A value beside which a text is compared as an exact number (valuekind.h):
    // `isText` for the text side, else the number side. Both sides of one
    // comparison go through it; a literal's number text through
    // exactNumberLiteral.
    virtual CallArgument exactNumber(const CallArgument &x, bool isText) const
    {
        Q_UNUSED(isText);
        return x;
    }
    virtual QString exactNumberLiteral(const QString &number) const
    {
        return number.startsWith(u'-') ? QLatin1Char('(') + number + QLatin1Char(')') : number;
    }

    // What follows a LIKE pattern that has no ESCAPE of its own.
    virtual QString likeEscape() const { return {}; }
    // A divisor ("/", "%") as the engine is to read it.
    virtual CallArgument divisor(const CallArgument &x) const { return x; }
    // A date (date-time with `withTime`) a text compared with a date column
    // reads as, as the engine's literal; `columnHasTime` for a date-time column.
    virtual CallArgument dateLiteral(const QDateTime &value, bool withTime, bool columnHasTime) const;

    // A value as a date, a text read by the one date reader (NULL when it
    // reads as none); as a date-time with `withTime`, else as it reads.
    virtual CallArgument dateOf(const CallArgument &x, bool withTime) const
    {
        Q_UNUSED(withTime);
        return x;
    }
    // `x`, of kind `from`, cast to `type` with one meaning on every engine
    // (casttype.h); `written` is the cast as the user wrote it.
    virtual CallArgument cast(const CallArgument &x, ValueKind from, const CastType &type, const CallArgument &written) const
    {
        Q_UNUSED(x);
        Q_UNUSED(from);
        Q_UNUSED(type);
        return written;
    }

    // A text column, compared and sorted by code point on every engine
    // (SQLite's own order), not by the server's or the column's collation.
    virtual CallArgument textColumn(const CallArgument &expression) const { return expression; }
    // Whether textColumn changes anything, so that a reference
    // to a view column has to learn what the column holds.
    virtual bool needsColumnKinds() const { return false; }
    // A date or date-time column before LIKE: the stored text form
    // 'yyyy-MM-dd HH:mm:ss.zzz' ('yyyy-MM-dd'), which SQLite holds as it is.
    virtual CallArgument dateAsText(const CallArgument &expression, bool withTime) const
    {
        Q_UNUSED(withTime);
        return expression;
    }

    // What follows a sort key so that NULL sorts as the smallest value (first
    // ascending, last descending), as SQLite and the old server order it.
    virtual QString nullsOrder(bool /*ascending*/) const { return {}; }
    // Whether a sorted statement gets every other output column as a last key,
    // so that rows alike in every sort key come in one order on every engine.
    virtual bool breaksTies() const { return false; }
};

// Whether `word` names a date part DATEADD and DATEPART read (year, yy, day, ...).
bool isDatePartName(const QString &word);

} // namespace userreport
