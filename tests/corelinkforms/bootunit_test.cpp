// The form hook: size, module id, edit menu, lookup combo buttons and the add-new kinds.
#include "components/widgets/pickers/exlookupcombox.h"
#include "corelink/fakehost.h"
#include "corelink/globals.h"
#include "corelink/tsparams.h"
#include "corelink/units.h"
#include "corelinkforms/addnewdlg.h"
#include "corelinkforms/bootunit.h"
#include "corelinkforms/formevents.h"
#include "corelinkforms/formregistry.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/ui/dialoganswerer.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

using namespace corelink;
using namespace widgets;
using corelinktest::FakeHost;

namespace {

// Gives each test a recording host and scripted dialog answers. AllowComboAddNew is global, so it
// is switched off both before and after a test; one that turns it on cannot affect the next.
class BootUnitTest : public ::testing::Test
{
protected:
    BootUnitTest()
    {
        answerer.setAutoConfirm(true);
        AccountBooksData.AllowComboAddNew = false;
    }
    ~BootUnitTest() override { AccountBooksData.AllowComboAddNew = false; }

    // The form becomes the parent, so it deletes the combo. The "Tag" property tells the hook and
    // the add-new code what the combo picks. Tests of the hook create their combos first, because
    // the hook's constructor already adjusts the buttons.
    TCustomTSExDBLookupCombox *combo(QWidget *form, const char *name, int tag, const QStringList &buttons)
    {
        auto *c = new TTSExDBLookupCombox(form);
        c->setObjectName(QLatin1String(name));
        c->setProperty("Tag", tag);
        c->SetPBs(buttons);
        return c;
    }
    // Returns copies of the matching calls in recorded order. The wanted name is upper-cased
    // before comparing, so "Pick" finds a call recorded as "PICK".
    QList<FakeHost::Call> callsNamed(const QString &name) const
    {
        QList<FakeHost::Call> found;
        for (const FakeHost::Call &c : host.calls) {
            if (c.name == name.toUpper())
                found << c;
        }
        return found;
    }

    // Members are destroyed in reverse order: the guard, which was given the answerer's address,
    // goes before the answerer, and the host before the units.
    UnitScope units;
    FakeHost host;
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard{&answerer};
};

// The form starts out too small, so the constructor itself must enlarge it; the later resize shows
// that the minimum stays in force.
TEST_F(BootUnitTest, FormCannotBeMadeSmallerThan200By160)
{
    QWidget form;
    form.resize(100, 100);
    TBootUnitImpl hook(&form, nullptr);
    EXPECT_GE(form.width(), 200);
    EXPECT_GE(form.height(), 160);
    form.resize(50, 50);
    EXPECT_EQ(form.size(), QSize(200, 160));
}

// Module 0 is ignored and leaves the id at -1. Module 77 makes the hook ask the host once for each
// of the actions 1 to 7; the total of seven calls also shows that module 0 asked nothing.
TEST_F(BootUnitTest, ModuleIDBringsTheSevenPrivileges)
{
    QWidget form;
    TBootUnitImpl hook(&form, nullptr);
    host.grants = [](int module, int action) { return module == 77 && (action == 2 || action == 7); };
    SendModuleID(&form, 0);
    EXPECT_EQ(hook.moduleID(), -1);
    SendModuleID(&form, 77);
    EXPECT_EQ(hook.moduleID(), 77);
    for (int action = 1; action <= 7; ++action)
        EXPECT_EQ(hook.privilege(action), action == 2 || action == 7) << action;
    EXPECT_EQ(callsNamed(QStringLiteral("GETPRIVILEGE")).size(), 7);
}

TEST_F(BootUnitTest, LookAlikeModuleEventIsIgnored)
{
    QWidget form;
    TBootUnitImpl hook(&form, nullptr);
    // A plain QEvent with the module event's type number but not its class. The number alone must
    // not be enough, since a cast to TModuleIDEvent would read a module id this object does not
    // have.
    QEvent forged(TModuleIDEvent::eventType());
    QApplication::sendEvent(&form, &forged);
    EXPECT_EQ(hook.moduleID(), -1);
    EXPECT_TRUE(callsNamed(QStringLiteral("GETPRIVILEGE")).isEmpty());
}

TEST_F(BootUnitTest, EditMenuItemsInTheirOrderAndReadOnly)
{
    QWidget form;
    TBootUnitImpl hook(&form, nullptr);
    hook.setReadOnly(true);
    // Drops whatever the host recorded while the hook was set up, so that only the two calls below
    // count.
    host.calls.clear();
    hook.SetEditMenuEnabled(true);
    hook.SetEditMenuEnabled(false);
    QStringList seen;
    for (const FakeHost::Call &c : callsNamed(QStringLiteral("SETCOMPONENTENABLED")))
        seen << c.text + (c.params.GetValue(QStringLiteral("ENABLED")).toBool() ? u'+' : u'-');
    // The first ten entries come from enabling, the last ten from disabling, and the two run in
    // different orders. Read-only keeps the two line items, EditItem and DeleteItem off even when
    // the menu is enabled, while refreshing and moving between records stay available.
    EXPECT_EQ(seen,
        QStringList({"InsertLineItem-", "DeleteLineItem-", "UpgItem+", "RefreshItem+", "FirstItem+",
            "PreviousItem+", "NextItem+", "LastItem+", "EditItem-", "DeleteItem-", "InsertLineItem-",
            "DeleteLineItem-", "EditItem-", "UpgItem-", "DeleteItem-", "RefreshItem-", "FirstItem-",
            "PreviousItem-", "NextItem-", "LastItem-"}));
}

// With adding not allowed, the constructor takes the add button away and leaves the others in
// their order. The client combo also gets a search entry for each grid column, plus "PY#"; the
// commodity combo keeps the search fields it already had.
TEST_F(BootUnitTest, CombosLoseTheAddNewButtonAndSearchEveryColumn)
{
    QWidget form;
    auto *client = combo(&form, "ClientCombo", 1, {"新增", "置空", "查找"});
    for (const char *field : {"CODE", "NAME", "PY"})
        client->GetGridColumns().Add()->SetFieldName(QLatin1String(field));
    // The caption is longer than 新增 alone and still counts as an add button. It is the only one,
    // so the button row loses its height too.
    auto *onlyAdd = combo(&form, "StoreCombo", 0, {"新增客户"});
    // This tag exempts the combo altogether: even its add button stays.
    auto *untouched = combo(&form, "Other", TBootUnitImpl::TagUntouched, {"新增", "置空"});
    auto *commodity = combo(&form, "CommodityComboBox", 6, {"新增", "查找"});
    commodity->SetKeyDownLocateFields({"KEEP"});
    TBootUnitImpl hook(&form, nullptr);
    EXPECT_EQ(client->PBs(), QStringList({"置空", "查找"}));
    EXPECT_EQ(client->KeyDownLocateFields(), QStringList({"CODE*", "NAME*", "PY*", "PY#"}));
    EXPECT_TRUE(onlyAdd->PBs().isEmpty());
    EXPECT_LE(onlyAdd->GetPBHeight(), 0);
    EXPECT_EQ(untouched->PBs(), QStringList({"新增", "置空"}));
    EXPECT_EQ(commodity->PBs(), QStringList({"查找"}));
    EXPECT_EQ(commodity->KeyDownLocateFields(), QStringList({"KEEP"}));
}

TEST_F(BootUnitTest, CombosKeepTheirButtonsWhenAddingIsAllowed)
{
    AccountBooksData.AllowComboAddNew = true;
    QWidget form;
    auto *batch = combo(&form, "BatchComboBox", 3, {"新增", "查找"});
    auto *client = combo(&form, "ClientCombo", 1, {"新增", "置空", "查找"});
    TBootUnitImpl hook(&form, nullptr);
    EXPECT_EQ(batch->PBs(), QStringList({"新增", "查找"}));
    EXPECT_EQ(client->PBs(), QStringList({"新增", "置空", "查找"}));
    // Indexes are the codes then: button 0 adds a client.
    client->OnPBClick(client, 0, QStringLiteral("新增"));
    ASSERT_EQ(callsNamed(QStringLiteral("ShowDataAddNewDlg")).size(), 1);
    EXPECT_EQ(callsNamed(QStringLiteral("ShowDataAddNewDlg"))[0].text, QStringLiteral("UpgClientEdit_Frm"));
}

TEST_F(BootUnitTest, FindButtonGoesByCaptionWhateverItsIndex)
{
    QWidget form;
    auto *client = combo(&form, "ClientCombo", 1, {"新增", "置空", "查找"});
    TBootUnitImpl hook(&form, nullptr);
    ASSERT_TRUE(client->OnPBClick);
    // With 新增 removed, 查找 has moved from index 2 to 1. Taken as a code, 1 would clear the key
    // instead of searching, so the caption has to decide.
    client->OnPBClick(client, 1, QStringLiteral("查找"));
    const auto picks = callsNamed(QStringLiteral("Pick"));
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].text, QStringLiteral("Client"));
}

TEST_F(BootUnitTest, FailedShowCheckClosesTheForm)
{
    // On the heap, because the form is deleted once it closes; the QPointer turns null when that
    // happens.
    QPointer<QWidget> form = new QWidget;
    TBootUnitImpl hook(form, [] { return false; });
    form->show();
    QApplication::processEvents();
    // processEvents leaves deferred deletions pending when no event loop is running, so they are
    // delivered here by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    // The hook outlives its form and must not keep a dangling pointer to it.
    EXPECT_EQ(hook.form(), nullptr);
}

// One click on a combo's button: the tag says what the combo picks, and the code what the button
// does, with 0 adding, 1 clearing and 2 finding. The last two fields are the single host call
// expected and its text.
struct AddNewCase
{
    const char *name;
    int tag;
    int code;
    const char *interface; // empty: no call
    const char *text;
};

class AddNewTest : public BootUnitTest, public ::testing::WithParamInterface<AddNewCase>
{
};

TEST_P(AddNewTest, TagChoosesWhatTheButtonOpens)
{
    const AddNewCase &c = GetParam();
    // Action 7 on module 50 is the one thing granted, so a call made with module 51 is refused.
    host.grants = [](int module, int action) { return module == 50 && action == 7; };
    QWidget parent;
    // The parent's name matters for finding a commodity: under this one the pick is expected to be
    // "GSPCommodity".
    parent.setObjectName(c.tag == 6 && c.code == 2 ? QStringLiteral("BillBillMainPlan") : QStringLiteral("Panel1"));
    auto *box = combo(&parent, "Box", c.tag, {});
    // The case name selects the module, so the two BaseSam rows differ in nothing but the
    // privilege.
    const qint32 module = QByteArray(c.name).contains("Refused") ? 51 : 50;
    ProShowAddNewDlgByType(box, c.code, QString(), module);
    // Privilege questions are left out; what remains is what the button really opened.
    QList<FakeHost::Call> opened;
    for (const FakeHost::Call &call : host.calls) {
        if (call.name != QStringLiteral("GETPRIVILEGE"))
            opened << call;
    }
    if (!*c.interface) {
        EXPECT_TRUE(opened.isEmpty());
        return;
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].name, QString::fromLatin1(c.interface).toUpper());
    EXPECT_EQ(opened[0].text, QString::fromLatin1(c.text));
}

// Tag 24 still opens a form and 25 does nothing. Tag 16 opens a pick even for code 0, and only if
// the privilege is granted. Finding does nothing for tag 3, nor does a code such as 5.
INSTANTIATE_TEST_SUITE_P(Combo, AddNewTest,
    ::testing::Values(AddNewCase{"StoreForm", 0, 0, "ShowDataAddNewDlg", "UpgStoreEdit_Frm"},
        AddNewCase{"CommodityForm", 19, 0, "ShowDataAddNewDlg", "UpgCommodityEdit_Frm"},
        AddNewCase{"VipForm", 24, 0, "ShowDataAddNewDlg", "UpgVIPEdit_Frm"},
        AddNewCase{"TagOutOfTable", 25, 0, "", ""},
        AddNewCase{"BaseSamGranted", 16, 0, "Pick", "BaseSam"},
        AddNewCase{"BaseSamRefused", 16, 0, "", ""},
        AddNewCase{"FindVendor", 2, 2, "Pick", "Vendor"},
        AddNewCase{"FindPlanCommodity", 6, 2, "Pick", "GSPCommodity"},
        AddNewCase{"FindOtherTag", 3, 2, "", ""},
        AddNewCase{"UnknownCode", 1, 5, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Code 1 sets the bound field of the current record to NULL, so the 5 is gone from the dataset
// itself and not just from the display.
TEST_F(BootUnitTest, ClearButtonEmptiesTheKey)
{
    platform::MemDataSet bill;
    bill.addField(QStringLiteral("CLIENTID"), platform::ftInteger);
    bill.CreateDataSet();
    bill.AppendRecord({5});
    // The dataset is declared before the source and the source before the form, so the combo is
    // destroyed while both still exist.
    platform::DataSource source(&bill);
    QWidget form;
    auto *box = combo(&form, "Box", 1, {});
    box->SetDataSource(&source);
    box->SetDataField(QStringLiteral("CLIENTID"));
    ProShowAddNewDlgByType(box, 1, QString(), 1);
    EXPECT_TRUE(bill.FieldByName(QStringLiteral("CLIENTID"))->IsNull());
}

// Shown forms are moved back into the main form's client area (400 by 300
// here): an edge beyond it puts that side at half the difference between the
// client size and the form's, halved toward zero; a form that fits stays.
// Positions and sizes are the form's outside ones (its frame's).
enum class FormKind { Frameless, Framed, MdiChild };

struct PlacementCase
{
    const char *name;
    FormKind kind;
    QRect form;      // where the form is before it is shown
    QPoint expected; // where it is after
};

class FormPlacementTest : public BootUnitTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(FormPlacementTest, ShownFormIsMovedBackIntoTheMainForm)
{
    const PlacementCase &c = GetParam();
    const bool mdi = c.kind == FormKind::MdiChild;
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.show();
    QApplication::processEvents();
    // The client area: the MDI area's viewport for children, the main form's inside for the others.
    const auto client = [&] { return mdi ? area->viewport()->size() : main.contentsRect().size(); };
    // Frames and margins depend on the platform, so the main form is resized by what its client
    // area lacks: a client of 380 by 290 makes it grow by 20 by 10.
    main.resize(main.size() + QSize(400, 300) - client());
    QApplication::processEvents();
    ASSERT_EQ(client(), QSize(400, 300));
    SetMainForm(&main);

    auto *form = new QWidget;
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (c.kind == FormKind::Frameless)
        form->setWindowFlag(Qt::FramelessWindowHint);
    // An MDI child is moved by the subwindow wrapped around it, so that one is placed and
    // measured; other forms are their own frame.
    QWidget *frame = mdi ? area->addSubWindow(form) : form;
    // Placed by its outside, as a user or a saved position would.
    frame->winId(); // makes the native window, so its frame is known
    const QRect inside = frame->geometry();
    const QRect outside = frame->frameGeometry();
    // QRect::right() and bottom() lie one pixel inside the true edge, but in both rectangles, so
    // the differences are exact. Without a frame the margins are zero.
    const QMargins margins(inside.left() - outside.left(), inside.top() - outside.top(),
        outside.right() - inside.right(), outside.bottom() - inside.bottom());
    // resize() sets the inside size while move() places the outside corner, so only the size is
    // reduced by the frame. With 4 pixels at the sides and bottom and 30 on top, 300 by 200
    // outside means 292 by 166 inside.
    frame->resize(c.form.size().shrunkBy(margins));
    frame->move(c.form.topLeft());
    ASSERT_EQ(frame->frameGeometry(), c.form);
    // The hook is attached after placing and before showing, as it is the showing that moves the
    // form.
    TBootUnitImpl hook(form, nullptr);
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(frame->pos(), c.expected);
    EXPECT_EQ(frame->frameGeometry().size(), c.form.size()) << "the form keeps its size";
    SetMainForm(nullptr);
    // Closing deletes the form through WA_DeleteOnClose. An MDI child belongs to the area and goes
    // with the main form.
    if (!mdi)
        form->close();
}

// Each direction is decided separately. A form 600 wide at x 50 ends at 650, beyond 400, and moves
// to (400 - 600) / 2 = -100, while its bottom at 220 fits and y stays 20. An edge exactly at 400
// or 300 still fits. For a width of 503 the half of -103 is cut to -51.
INSTANTIATE_TEST_SUITE_P(Hook, FormPlacementTest,
    ::testing::Values(PlacementCase{"FitsAndStays", FormKind::Frameless, {30, 40, 300, 200}, {30, 40}},
        PlacementCase{"FramedFitsAndStays", FormKind::Framed, {30, 40, 300, 200}, {30, 40}},
        PlacementCase{"FitsExactlyAndStays", FormKind::Frameless, {100, 100, 300, 200}, {100, 100}},
        PlacementCase{"FramedFitsExactlyAndStays", FormKind::Framed, {100, 100, 300, 200}, {100, 100}},
        PlacementCase{"WiderMovesLeftOnly", FormKind::Frameless, {50, 20, 600, 200}, {-100, 20}},
        PlacementCase{"TallerMovesUpOnly", FormKind::Frameless, {20, 50, 300, 500}, {20, -100}},
        PlacementCase{"RightEdgeBeyondCentresAcross", FormKind::Frameless, {300, 10, 200, 160}, {100, 10}},
        PlacementCase{"FramedRightEdgeBeyondCentresAcross", FormKind::Framed, {300, 10, 250, 200}, {75, 10}},
        PlacementCase{"BothEdgesBeyond", FormKind::Frameless, {10, 10, 500, 400}, {-50, -50}},
        PlacementCase{"OddDifferenceHalvesTowardZero", FormKind::Frameless, {0, 0, 503, 160}, {-51, 0}},
        PlacementCase{"MdiChildThatFitsStays", FormKind::MdiChild, {30, 40, 300, 200}, {30, 40}},
        PlacementCase{"MdiChildBeyondIsCentred", FormKind::MdiChild, {250, 200, 300, 200}, {50, 50}},
        PlacementCase{"WiderMdiChildMovesLeft", FormKind::MdiChild, {0, 0, 501, 200}, {-50, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
