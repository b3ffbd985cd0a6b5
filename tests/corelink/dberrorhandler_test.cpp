/*
 * Checks how database errors turn into message boxes for the user, and when the error is raised
 * again for the caller. A scripted answerer stands in for the real dialogs and records text,
 * caption and flags, which the tests compare with the expected ones. Engine errors, stock
 * shortages reported by the server and failed cached updates each have their own path to a text.
 * The last tests cover the message box helpers and the lookup of a form by name.
 */
#include "corelink/dberrorhandler.h"
#include "corelink/globals.h"
#include "corelink/msgboxes.h"
#include "corelink/units.h"
#include "platform/db/database.h"
#include "platform/ui/dialoganswerer.h"
#include "support/scratchbook.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

using namespace corelink;
using platform::EDBEngineError;

namespace {

// The tag is followed by the commodity ID and, after the semicolon, the store ID: 12 and 3 match
// the rows that openStartupDb inserts.
const QString kServerStockText = QStringLiteral("exception 41 12;3X");
// Built from the names stored under those IDs, so it can appear only if both lookups succeed.
const QString kStockBoxText = QStringLiteral("在仓库 一号仓库 中 阿莫西林胶囊 "
                                             "的库存已经不足！\r\n导致负库存操作无效。如果你想要负库存出库存"
                                             "的话请在->菜单“系统管理”->“帐套设置”，设置允许负库存");

EDBEngineError engineError(int code, const QString &first, const QString &server = {})
{
    return EDBEngineError(code, first, server);
}

class DbErrorTest : public ::testing::Test
{
protected:
    // Handlers show boxes in the middle of their work; automatic confirmation lets them run on
    // without an answer scripted for each box.
    DbErrorTest() { boxes.setAutoConfirm(true); }

    // Keeps the order of the boxes, which matters where one error shows two of them.
    QStringList texts() const
    {
        QStringList result;
        for (const auto &call : boxes.calls())
            result << call.text;
        return result;
    }

    // An account-book database open under the start-up alias, with one commodity and one store.
    void openStartupDb()
    {
        // The alias must be StartupDB, the name under which the handler finds the database for its
        // lookups.
        m_book = std::make_unique<testsupport::ScratchBook>(
            platform::Engine::SQLite, QStringLiteral("book"), QString(), QString(), QStringLiteral("StartupDB"));
        platform::Database &db = m_book->db();
        db.execSQL(QStringLiteral("create table Commodity (CommodityID integer, Name varchar(60))"));
        db.execSQL(QStringLiteral("create table Store (StoreID integer, Name varchar(60))"));
        db.execSQL(QStringLiteral("insert into Commodity values (12, '阿莫西林胶囊')"));
        db.execSQL(QStringLiteral("insert into Store values (3, '一号仓库')"));
    }

    UnitScope units;
    platform::ScriptedAnswerer boxes;
    // Declared after boxes, so it is destroyed first and the answerer outlives its installation.
    platform::DialogAnswererGuard guard { &boxes };
    std::unique_ptr<testsupport::ScratchBook> m_book;
};

} // namespace

TEST_F(DbErrorTest, EngineErrorsBecomeFixedTexts)
{
    struct Case
    {
        EDBEngineError error;
        QStringList shown;
    };
    // Codes without a fixed text, such as 0x2606 and 0x2501, show the engine's own first message.
    // 0x3303 prefers the server's entry and puts a prefix before it.
    const Case cases[] = {
        { engineError(0x2204, "Record or key deleted."), { "记录已被删除或修改！" } },
        { engineError(0x2601, "Key violation."), { "主键、单号、编码相同！" } },
        { engineError(0x2604, "Field value required."), { "字段不能为空！" } },
        { engineError(0x2605, "Master record missing."), { "外键出错！" } },
        { engineError(0x2606, "Master has detail records."), { "Master has detail records." } },
        { engineError(0x280F, "Deadlock."), { "对同一记录并发操作，导致死锁，该操作失败！" } },
        { engineError(0x2813, "Changed."), { "记录已被修改，请刷新记录！" } },
        { engineError(0x2814, "Deleted."), { "记录已被删除！" } },
        { engineError(0x3303, "General SQL error.", "no such column: Qty"),
            { "操作出错:no such column: Qty" } },
        // The tag counts only at the start of the server's words.
        { engineError(0x3303, "General SQL error.", "raised exception 41 12;3X"),
            { "操作出错:raised exception 41 12;3X" } },
        // Without the server's entry the first entry speaks; nothing breaks.
        { engineError(0x3303, "General SQL error."), { "操作出错:General SQL error." } },
        { engineError(0x2501, "Lock time-out."), { "Lock time-out." } },
    };
    for (const Case &c : cases) {
        // Recorded calls pile up otherwise, and each case compares the whole list.
        boxes.clear();
        EDBEngineErrorHandler(c.error, false);
        EXPECT_EQ(texts(), c.shown) << c.error.errorCode();
        for (const auto &call : boxes.calls()) {
            EXPECT_EQ(call.caption, asProductionName);
            EXPECT_EQ(call.flags, platform::MB_OK | platform::MB_TASKMODAL);
        }
    }
}

TEST_F(DbErrorTest, ReRaiseHandsTheCallerTheSameError)
{
    // Kept as plain addresses, because they are only compared and never dereferenced after the
    // handlers end.
    const void *caught = nullptr;
    const void *reRaised = nullptr;
    try {
        try {
            throw engineError(0x2601, "Key violation.", "duplicate key");
        } catch (const EDBEngineError &e) {
            caught = &e;
            EDBEngineErrorHandler(e, true);
            ADD_FAILURE() << "not raised again";
        }
    } catch (const EDBEngineError &e) {
        reRaised = &e;
        // Entry 0 holds the engine's message and entry 1 the server's, so the detail survives
        // being raised again.
        EXPECT_EQ(e.errors(1).message, QStringLiteral("duplicate key"));
    }
    EXPECT_NE(reRaised, nullptr);
    // Equal addresses prove that the active exception itself travels on, not a copy that could
    // lose its dynamic type.
    EXPECT_EQ(reRaised, caught);
    EXPECT_EQ(texts(), QStringList { "主键、单号、编码相同！" });

    // Outside a handler a copy is raised; without reRaise nothing is.
    EXPECT_THROW(EDBEngineErrorHandler(engineError(0x2601, "Key violation."), true), EDBEngineError);
    EXPECT_NO_THROW(EDBEngineErrorHandler(engineError(0x2601, "Key violation."), false));
}

TEST_F(DbErrorTest, StockShortageNamesStoreAndCommodityAndKeepsTheFailure)
{
    openStartupDb();
    // Explaining the shortage to the user does not settle it: the caller still gets the error and
    // can roll back.
    EXPECT_THROW(EDBEngineErrorHandler(engineError(0x3303, "General SQL error.", kServerStockText), true),
        EDBEngineError);
    // Exactly one box: the named shortage replaces the general texts instead of adding to them.
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).caption, QStringLiteral("库存不足"));
    EXPECT_EQ(boxes.calls().at(0).flags, platform::MB_ICONSTOP);
    EXPECT_EQ(boxes.calls().at(0).text, kStockBoxText);
}

TEST_F(DbErrorTest, StockShortageThatCannotBeNamedFallsBack)
{
    struct Case
    {
        bool database;
        QString serverText;
    };
    // The order matters: once opened, the start-up database stays open for the rest of the test,
    // so the case without one comes first.
    const Case cases[] = {
        { false, kServerStockText }, // no start-up database
        { true, QStringLiteral("exception 41 12X") }, // no store part
    };
    for (const Case &c : cases) {
        boxes.clear();
        if (c.database && !m_book)
            openStartupDb();
        EDBEngineErrorHandler(engineError(0x3303, "General SQL error.", c.serverText), false);
        // The fallback shows two boxes, a general shortage text and then the server's raw words,
        // so nothing the server said is lost.
        EXPECT_EQ(texts(), (QStringList { "该操作导致库存出现负数！", "操作出错:" + c.serverText }));
    }
}

TEST_F(DbErrorTest, CachedUpdateFailures)
{
    const auto engine = std::make_shared<EDBEngineError>(0x2601, "Key violation.", "duplicate key value");
    const auto plain = std::make_shared<platform::Exception>(QStringLiteral("disk full"));
    struct Case
    {
        int code;
        std::shared_ptr<const platform::Exception> wrapped;
        QStringList shown;
    };
    // Code 0 shows the wrapped message and then the changed-record text; code 1 shows only the
    // latter. For other codes the wrapped type decides: an engine error gets its fixed text, here
    // the one for 0x2601, and anything else shows its own message.
    const Case cases[] = {
        { 0, plain, { "操作出错: disk full", "记录已被删除或修改，请刷新记录！" } },
        { 1, plain, { "记录已被删除或修改，请刷新记录！" } },
        { 0x2601, engine, { "主键、单号、编码相同！" } },
        { 0x2601, plain, { "操作出错:\ndisk full" } },
    };
    for (const Case &c : cases) {
        boxes.clear();
        EUpdateErrorrHandler(EUpdateError(QStringLiteral("update failed"), c.code, c.wrapped), false);
        EXPECT_EQ(texts(), c.shown) << c.code;
    }

    try {
        try {
            throw EUpdateError(QStringLiteral("update failed"), 1, plain);
        } catch (const EUpdateError &e) {
            EUpdateErrorrHandler(e, true);
        }
        ADD_FAILURE() << "not raised again";
    } catch (const EUpdateError &e) {
        // The code must survive, as callers can tell the kinds of failure apart by it.
        EXPECT_EQ(e.ErrorCode(), 1);
    }
}

TEST_F(DbErrorTest, MessageBoxHelpersUseTheirIconsAndButtons)
{
    struct Case
    {
        int (*show)(const QString &, const QString &);
        unsigned flags;
        int answer;
    };
    // The flags combine icon and buttons: 0x24 is the question icon 0x20 plus Yes/No 0x04, and
    // 0x23 is the same icon with Yes/No/Cancel 0x03.
    const Case cases[] = {
        { &ShowError, 0x10, platform::IDOK },
        { &ShowWarning, 0x30, platform::IDOK },
        { &ShowYesNoQuestion, 0x24, platform::IDNO },
        { &ShowYesNoCancelQuestion, 0x23, platform::IDCANCEL },
        { &ShowInformation, 0x40, platform::IDOK },
        { &ShowHasUsed, 0x10, platform::IDOK },
    };
    // Turned off so that the scripted button, not the automatic confirmation, decides what each
    // helper returns.
    boxes.setAutoConfirm(false);
    for (const Case &c : cases) {
        boxes.clear();
        boxes.answerButton(c.answer);
        EXPECT_EQ(c.show(QStringLiteral("text"), QStringLiteral("caption")), c.answer);
        ASSERT_EQ(boxes.calls().size(), 1);
        EXPECT_EQ(boxes.calls().at(0).flags, c.flags);
        EXPECT_EQ(boxes.calls().at(0).caption, QStringLiteral("caption"));
    }
    boxes.clear();
    boxes.answerButton(platform::IDRETRY);
    // The general helper passes its flags through untouched: 0x35 is the warning icon 0x30 with
    // Retry/Cancel 0x05.
    EXPECT_EQ(ShowMsgBox(QStringLiteral("t"), QStringLiteral("c"), 0x35), platform::IDRETRY);
    EXPECT_EQ(boxes.calls().at(0).flags, 0x35u);
}

TEST_F(DbErrorTest, FormIsExistMatchesTheExactName)
{
    // The form is never shown, so being alive is enough to be found, and destroying it is enough
    // to be forgotten.
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("frmSale"));
    EXPECT_TRUE(FormIsExist(QStringLiteral("frmSale")));
    EXPECT_FALSE(FormIsExist(QStringLiteral("FRMSALE")));
    form.reset();
    EXPECT_FALSE(FormIsExist(QStringLiteral("frmSale")));
}
