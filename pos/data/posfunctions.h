#pragma once

#include <QDateTime>
#include <QString>
#include <exception>

// The register's small shared functions: its message and input boxes, the
// option reader, money rounding and the sales period.

namespace posdata {

// Caption of every register box.
QString posCaption();

// The register's own database, or the disk under it, has no room for another row.
bool isLocalBookFull(const std::exception &e);
// What the cashier is told then, instead of the engine's words.
extern const QString kLocalBookFull;

// The database's own words for a failure (what follows the engine's classification), or the
// failure's message when it gave none.
QString engineWords(const std::exception &e);

// kind 0 information, 1 warning, 2 error, 3 yes/no question. Returns the
// button (1 OK, 6 yes, 7 no); any other kind shows nothing and gives -1.
int PosMessageBox(const QString &text, int kind);

// One-line input; the edited text on OK, an empty text otherwise (not the default).
QString PosInputBox(const QString &caption, const QString &prompt, const QString &defaultText);
// The same with the typed characters hidden.
QString PosPasswordBox(const QString &caption, const QString &prompt, const QString &defaultText);

// OptionValue of AccountSetup for the option (name compared upper-cased): on
// the server while on line, else in the local copy. A server failure switches
// the register off line; empty when there is no such option.
void GetAccountOption(const QString &optionName, QString &value);
QString GetAccountOption(const QString &optionName);

// An amount at four decimals, rounded to two, halves away from zero, the same
// for a negative amount as for its positive one.
double RoundMoney(double amount);

// The sales period: AccountState on the server while on line, "Set.ini" off line.
bool ReadPosPeriod(int &year, int &month);
// Stores iPosYear and iPosMonth in "Set.ini"; errors are ignored.
void WritePosPeriod();
// Reads the period into iPosYear/iPosMonth and refuses a clock before its
// first day. Says why whenever it returns false.
bool CheckPosPeriod();
bool CheckPosPeriod(const QDateTime &now);

} // namespace posdata
