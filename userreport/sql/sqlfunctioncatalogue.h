#pragma once

// The server functions the expression editors offer, and the texts the
// argument dialog and the CASE builder make of a choice.

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace userreport {

// What a function reads an argument as, and what a call gives: AsIs is taken
// as written (a date part's name) or, for a result, what the arguments are.
enum class ArgumentKind { AsIs, Number, Count, Text, Date };

// One function of the report language: what the editors show, what the
// dialect reads each argument as (argumenttext.h) and a call gives, and how
// each engine we run on writes a call with the old server's meaning.
struct SqlFunctionEntry
{
    QString Name;
    QString Class;
    QString Syntax;
    QString Description;
    QList<ArgumentKind> Reads; // empty: every argument as written
    ArgumentKind Gives = ArgumentKind::AsIs;
    // The call on SQLite and on PostgreSQL, %1, %2, ... its arguments as
    // read; empty: as written.
    QString Sqlite;
    QString Postgres;
};

// The class tree's root: every function.
inline const QString AllFunctionsClass = QStringLiteral("所有函数");

class SqlFunctionCatalogue
{
public:
    static const std::vector<SqlFunctionEntry> &entries();
    // The first entry of that name, or null.
    static const SqlFunctionEntry *find(const QString &name);
    // The same with letter case ignored, as a report expression names it.
    static const SqlFunctionEntry *findCalled(const QString &name);
    // Whether a report expression may call `name` (letter case ignored): the
    // entries, and the totals and null tests the wizard writes itself.
    static bool offers(const QString &name);
    // The names of a class (or of all), sorted as the list shows them.
    static QStringList namesOf(const QString &className);
};

// The number of arguments the syntax line asks for: 0 for "PI()" or no
// parentheses, else one more than the commas between the first "(" and ")".
int argumentCount(const QString &syntax);
// "NAME(a,b) " from the arguments as typed (empty ones stay empty).
QString functionCallText(const QString &name, const QStringList &arguments);

// One condition/return pair of the CASE builder's list, "value >> result".
QString casePairLine(const QString &value, const QString &result);
// Splits a list line at its first " >> "; trims when asked (editing does, building does not).
std::pair<QString, QString> splitCasePair(const QString &line, bool trimmed);
// " CASE  when  When v then r ... else  other end "
QString caseText(const QString &when, const QStringList &pairLines, const QString &other);
// The CASE builder's refusal for its three fields, empty when it may close.
QString caseFieldsMessage(const QString &when, const QString &other, int pairCount);

} // namespace userreport
