#include "corelink/dberrorhandler.h"

#include "corelink/msgboxes.h"
#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

#include <exception>

namespace corelink {

using platform::EDBEngineError;

EUpdateError::EUpdateError(
    const QString &message, int errorCode, std::shared_ptr<const platform::Exception> originalException)
    : Exception(message)
    , m_errorCode(errorCode)
    , m_original(std::move(originalException))
{
}

EUpdateError::~EUpdateError() = default;

namespace {

const QString kStockShortageTag = QStringLiteral("exception 41");

// Raises the very object the caller's handler caught, so its handlers see the
// same error; a copy when the error is not the one in flight.
template<typename E> [[noreturn]] void raiseAgain(const E &error)
{
    if (const std::exception_ptr active = std::current_exception()) {
        try {
            std::rethrow_exception(active);
        } catch (const E &inFlight) {
            if (&inFlight == &error)
                throw;
        } catch (...) {
        }
    }
    throw error;
}

QString nameOf(platform::Database &db, const QString &table, const QString &keyColumn, const QString &id)
{
    bool numeric = false;
    const qlonglong number = id.trimmed().toLongLong(&numeric);
    QSqlQuery q = db.run(QStringLiteral("select Name from %1 where %2 = :id").arg(table, keyColumn),
        { { QStringLiteral("id"), numeric ? QVariant(number) : QVariant(id) } });
    // No row names nothing, as an empty result always did.
    return q.next() ? q.value(0).toString() : QString();
}

// The box for the account-book database's stock shortage; false when any
// step fails, so the caller falls back to the general texts.
bool showStockShortage(const QString &serverText)
{
    try {
        // After the tag and one separator, up to the last character but one.
        const QString details = serverText.mid(13, serverText.size() - 14);
        const qsizetype split = details.indexOf(QLatin1Char(';'));
        if (split < 0)
            return false;
        platform::Database *db = platform::Database::find(QStringLiteral("StartupDB"));
        if (!db)
            return false;
        const QString commodity
            = nameOf(*db, QStringLiteral("Commodity"), QStringLiteral("CommodityID"), details.left(split));
        const QString store
            = nameOf(*db, QStringLiteral("Store"), QStringLiteral("StoreID"), details.mid(split + 1));
        ShowMsgBox(QStringLiteral("在仓库 ") + store + QStringLiteral(" 中 ") + commodity
                + QStringLiteral(" 的库存已经不足！\r\n导致负库存操作无效。如果你想要负库存出库存的话请在->"
                                 "菜单“系统管理”->“帐套设置”，设置允许负库存"),
            QStringLiteral("库存不足"), int(platform::MB_ICONSTOP));
        return true;
    } catch (const platform::Exception &) {
        return false;
    }
}

QString firstMessage(const EDBEngineError &error)
{
    return error.errorCount() > 0 ? error.errors(0).message : error.message();
}

// The engine error a cached-update failure stands for: its code first, then
// the server's own words when the wrapped failure carries them.
EDBEngineError engineErrorFor(const EUpdateError &error)
{
    QList<EDBEngineError::Entry> entries { { error.ErrorCode(),
        EDBEngineError::standardText(error.ErrorCode()) } };
    if (const auto *wrapped = dynamic_cast<const EDBEngineError *>(error.OriginalException())) {
        for (int i = 1; i < wrapped->errorCount(); ++i)
            entries.append(wrapped->errors(i));
    }
    return EDBEngineError(entries);
}

QString wrappedMessage(const EUpdateError &error)
{
    return error.OriginalException() ? error.OriginalException()->message() : error.message();
}

} // namespace

void EDBEngineErrorHandler(const EDBEngineError &error, bool reRaise)
{
    switch (error.errorCode()) {
    case platform::DBIERR_KEYDELETED:
        AppShowMessage(QStringLiteral("记录已被删除或修改！"));
        break;
    case platform::DBIERR_KEYVIOL:
        AppShowMessage(QStringLiteral("主键、单号、编码相同！"));
        break;
    case platform::DBIERR_REQDERR:
        AppShowMessage(QStringLiteral("字段不能为空！"));
        break;
    case platform::DBIERR_MASTERMISSING:
        AppShowMessage(QStringLiteral("外键出错！"));
        break;
    case platform::DBIERR_DEADLOCK:
        AppShowMessage(QStringLiteral("对同一记录并发操作，导致死锁，该操作失败！"));
        break;
    case platform::DBIERR_RECCHANGED:
        AppShowMessage(QStringLiteral("记录已被修改，请刷新记录！"));
        break;
    case platform::DBIERR_RECDELETED:
        AppShowMessage(QStringLiteral("记录已被删除！"));
        break;
    case platform::DBIERR_UNKNOWNSQL: {
        // The server's words are the second entry; an error without one shows its first.
        const QString serverText = error.errorCount() > 1 ? error.errors(1).message : firstMessage(error);
        if (serverText.startsWith(kStockShortageTag)) {
            if (showStockShortage(serverText))
                break;
            AppShowMessage(QStringLiteral("该操作导致库存出现负数！"));
        }
        AppShowMessage(QStringLiteral("操作出错:") + serverText);
        break;
    }
    default: // 0x2606 (details exist) included: the engine's own words
        AppShowMessage(firstMessage(error));
        break;
    }
    // The caller's error flow goes on also after a stock shortage: the
    // operation did fail.
    if (reRaise)
        raiseAgain(error);
}

void EUpdateErrorrHandler(const EUpdateError &error, bool reRaise)
{
    switch (error.ErrorCode()) {
    case 0:
        AppShowMessage(QStringLiteral("操作出错: ") + wrappedMessage(error));
        AppShowMessage(QStringLiteral("记录已被删除或修改，请刷新记录！"));
        break;
    case 1:
        AppShowMessage(QStringLiteral("记录已被删除或修改，请刷新记录！"));
        break;
    default: {
        const EDBEngineError engine = engineErrorFor(error);
        if (engine.errorCount() > 1 && !engine.errors(0).message.isEmpty())
            EDBEngineErrorHandler(engine, false);
        else
            AppShowMessage(QStringLiteral("操作出错:\n") + wrappedMessage(error));
        break;
    }
    }
    if (reRaise)
        raiseAgain(error);
}

} // namespace corelink
