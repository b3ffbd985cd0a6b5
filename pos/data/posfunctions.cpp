/*
 * Provides the boxes the cashier sees, the wording of database failures, and readers for account
 * options and the sales period. Reads go to the server while bOnline is set; a server failure
 * there asks the host to switch to stand-alone working instead of raising. CheckPosPeriod ties the
 * period functions together: it reads the period, stores it in the globals, compares the clock
 * with it and then saves a copy for off-line use.
 */
#include "pos/data/posfunctions.h"

#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"
#include "pos/data/forms/posinputdialog.h"

#include "corelink/currency.h"
#include "platform/db/engineerror.h"
#include "platform/db/query.h"
#include "platform/settings/inifile.h"
#include "platform/text/conversion.h"
#include "platform/text/strutils.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messagebox.h"

namespace posdata {

namespace {

const QString kSetSection = QStringLiteral("set");

// Serves both the plain and the password box. Cancel gives an empty text, so a caller cannot tell
// it from OK on an emptied field.
QString inputBox(const QString &caption, const QString &prompt, const QString &defaultText, bool password)
{
    // An installed answerer stands in for the person, as for every other box.
    if (platform::DialogAnswerer *answerer = platform::currentDialogAnswerer()) {
        platform::DialogRequest request;
        request.kind = password ? platform::DialogKind::Password : platform::DialogKind::Input;
        request.caption = caption;
        request.text = prompt;
        request.value = defaultText;
        request.maxLength = PosInputDialog::MaxLength;
        const platform::DialogReply reply = answerer->answer(request);
        // An answerer is only told the limit and may exceed it, so its reply is cut to length
        // here.
        return reply.button == platform::IDOK ? reply.value.left(PosInputDialog::MaxLength) : QString();
    }
    PosInputDialog dialog(caption, prompt, defaultText, password);
    return posHost().execDialog(dialog) == QDialog::Accepted ? dialog.text() : QString();
}

// Opens the query on the session's database; throws when it cannot.
void openOn(platform::Query &query, const QString &alias)
{
    query.Close();
    query.setDatabaseName(alias);
    query.Open();
}

} // namespace

QString posCaption()
{
    return QStringLiteral("商场POS系统");
}

const QString kLocalBookFull = QStringLiteral("本机数据库已满或磁盘空间不足，数据不能写入本机。请清理磁盘或通知系统管理员！");

bool isLocalBookFull(const std::exception &e)
{
    // The engines' own words for it: SQLite's SQLITE_FULL, PostgreSQL's disk_full.
    static const char *const full[] = { "database or disk is full", "No space left on device", "could not extend file" };
    // The words are searched for inside the message, ignoring case, because engines surround them
    // with details such as a file name.
    const QString text = QString::fromUtf8(e.what());
    for (const char *words : full)
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

QString engineWords(const std::exception &e)
{
    // The text wanted is the entry at index 1, which exists only when there are at least two. With
    // a single entry the exception's own message is used, and what() serves exceptions from
    // outside the platform library.
    if (const auto *engine = dynamic_cast<const platform::EDBEngineError *>(&e); engine && engine->errorCount() > 1)
        return engine->errors(1).message.trimmed();
    if (const auto *own = dynamic_cast<const platform::Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

int PosMessageBox(const QString &text, int kind)
{
    unsigned flags = 0;
    switch (kind) {
    case 0:
        flags = platform::MB_ICONINFORMATION;
        break;
    case 1:
        flags = platform::MB_ICONWARNING;
        break;
    case 2:
        flags = platform::MB_ICONERROR;
        break;
    case 3:
        flags = platform::MB_YESNO | platform::MB_ICONQUESTION;
        break;
    default:
        // An unknown kind returns before the box is built; -1 matches no button, so a test for Yes
        // fails.
        return -1;
    }
    return platform::MessageBox(text, posCaption(), flags);
}

QString PosInputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    return inputBox(caption, prompt, defaultText, false);
}

QString PosPasswordBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    return inputBox(caption, prompt, defaultText, true);
}

void GetAccountOption(const QString &optionName, QString &value)
{
    platform::Query query;
    // Both sides are upper-cased, the column by the statement and the name by toUpper, so the
    // spelling stored in the table does not matter.
    query.setSQL(QStringLiteral("Select OptionValue From AccountSetup Where Upper(OptionName)=:FieldBame"));
    query.ParamByName(QStringLiteral("FieldBame")).setAsString(optionName.toUpper());
    if (bOnline) {
        try {
            openOn(query, dbServerAlias());
        } catch (const std::exception &) {
            posHost().switchToStandAlone();
        }
    }
    // A second test rather than an else: once the switch above has cleared bOnline, the same query
    // is opened on the local copy within this very call.
    if (!bOnline) {
        try {
            openOn(query, dbLocalAlias());
        } catch (const std::exception &) {
            // The local copy is the last resort: no value.
        }
    }
    // An inactive query means that opening failed. That and a missing option both give an empty
    // text, so callers cannot tell them apart.
    value = query.Active() && !query.IsEmpty() ? query.FieldByName(QStringLiteral("OptionValue"))->AsString()
                                               : QString();
}

QString GetAccountOption(const QString &optionName)
{
    QString value;
    GetAccountOption(optionName, value);
    return value;
}

double RoundMoney(double amount)
{
    // Taken at four decimals as every stored amount is, so 2.675 (held as 2.67499...)
    // is the 2.6750 it stands for; a line's product is rounded by LineAmount instead.
    const double rounded = corelink::Currency::fromDouble(amount).rounded(2).toDouble();
    // Negative zero equals 0.0 too, so this turns it into plain zero and no amount is shown as
    // "-0.00".
    return rounded == 0.0 ? 0.0 : rounded;
}

// When the server fails, this call returns false without trying "Set.ini"; the file is read by a
// later call, once bOnline is off.
bool ReadPosPeriod(int &year, int &month)
{
    if (bOnline) {
        try {
            platform::Query query;
            query.setSQL(QStringLiteral("Select POSYear,POSMon From AccountState"));
            openOn(query, dbServerAlias());
            if (query.IsEmpty() || query.Fields(0)->IsNull() || query.Fields(1)->IsNull())
                return false;
            year = query.Fields(0)->AsInteger();
            month = query.Fields(1)->AsInteger();
            return true;
        } catch (const std::exception &) {
            posHost().switchToStandAlone();
            return false;
        }
    }
    const platform::IniFile ini(setIniFileName());
    // Both numbers are parsed into locals first, so a good year beside an unreadable month leaves
    // the caller's values untouched.
    int y = 0;
    int m = 0;
    if (!platform::TryStrToInt(ini.ReadString(kSetSection, QStringLiteral("POSYear"), QString()), y)
        || !platform::TryStrToInt(ini.ReadString(kSetSection, QStringLiteral("POSMonth"), QString()), m))
        return false;
    year = y;
    month = m;
    return true;
}

void WritePosPeriod()
{
    try {
        platform::IniFile ini(setIniFileName());
        ini.beginUpdate();
        ini.WriteString(kSetSection, QStringLiteral("POSYear"), QString::number(iPosYear));
        ini.WriteString(kSetSection, QStringLiteral("POSMonth"), QString::number(iPosMonth));
        ini.endUpdate();
    } catch (const std::exception &) {
        // The copy only serves the next off-line start.
    }
}

bool CheckPosPeriod()
{
    return CheckPosPeriod(QDateTime::currentDateTime());
}

bool CheckPosPeriod(const QDateTime &now)
{
    int year = 0;
    int month = 0;
    const bool read = ReadPosPeriod(year, month);
    // After a failed read with both values still 0 this date is invalid, and so is one built from
    // a month such as 13; the test below catches either.
    const QDate first(year, month, 1);
    if (!read || !first.isValid()) {
        PosMessageBox(QStringLiteral("没有读到POS帐套的进销存期间，程序不能继续！"), 2);
        return false;
    }
    // Set before the clock is checked, so the globals hold the period even when a wrong clock
    // makes this return false. "Set.ini" is written only after the check has passed.
    iPosYear = year;
    iPosMonth = month;
    // Compares with midnight of the first day: for month 5, the last minute of 30 April is refused
    // and 1 May at 00:00 passes. There is no upper bound, so a clock past the period's month is
    // accepted.
    if (now < QDateTime(first, QTime(0, 0))) {
        PosMessageBox(QStringLiteral("系统日期在POS帐套进销存期间之前，请检查系统日期！"), 2);
        return false;
    }
    WritePosPeriod();
    return true;
}

} // namespace posdata
