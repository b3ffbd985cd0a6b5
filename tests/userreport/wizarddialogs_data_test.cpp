#include "platform/ui/dialoganswerer.h"
#include "reportdbfixture.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/repquery.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/frminsertfield.h"
#include "userreport/wizard/forms/insertfieldlists.h"
#include "userreport/wizard/viewchooser.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Saves a dialog's picture when TAVOR_SCREENSHOT_DIR names a folder.
void shoot(QWidget &window, const char *file)
{
    window.show();
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(QString::fromUtf8(file)));
    window.hide();
}

// The demo book's views in a definition, with the data module the pickers read
// through, and every message box answered by a script.
class WizardDialogsDbTest : public PrintStyleDbTest
{
protected:
    void SetUp() override
    {
        PrintStyleDbTest::SetUp();
        if (HasFatalFailure())
            return;
        dmPrintStyle = dm.get();
        guard = std::make_unique<platform::DialogAnswererGuard>(&answerer);
        q.Name = UnnamedReport;
        ViewChooser views;
        views.load(q);
        views.add(u("PosComputerBillDetail"), u("销售明细"));
        views.add(u("PosComputerBill"), u("销售单"));
        views.add(u("Commodity"), u("商品"));
        views.apply(q, [](const QString &, const QString &) { return std::vector<StoredJoin>(); });
        for (const auto &[cname, output] :
            { std::pair { "商品", "商品名称" }, std::pair { "金额", "金额_合计" } }) {
            auto f = std::make_unique<TRepField>();
            f->View_Alias = u("销售明细");
            f->CName = u(cname);
            f->OutputName = u(output);
            q.Fields.add(std::move(f));
        }
    }
    void TearDown() override
    {
        guard.reset();
        dmPrintStyle = nullptr;
        PrintStyleDbTest::TearDown();
    }

    TRepQuery q;
    platform::ScriptedAnswerer answerer;
    std::unique_ptr<platform::DialogAnswererGuard> guard;
};

TEST_P(WizardDialogsDbTest, FieldEntriesOfEachMode)
{
    struct Case
    {
        int mode;
        const char *view;
        QStringList fields;
    };
    const Case cases[] = {
        { ViewFieldsMode, "销售明细", { u("单号"), u("商品"), u("数量"), u("单价"), u("金额") } },
        { ViewFieldsMode, "商品", { u("商品"), u("编码"), u("名称") } },
        { ViewFieldsMode, "no such alias", {} },
        { ResultFieldsMode, "查询结果", { u("商品名称"), u("金额_合计") } },
        { 3, "销售明细", {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickerFieldEntries(&db(), q, c.mode, u(c.view)), c.fields) << c.mode << " " << c.view;
    EXPECT_TRUE(pickerFieldEntries(nullptr, q, ViewFieldsMode, u("商品")).isEmpty());
}

TEST_P(WizardDialogsDbTest, FieldPickerListsViewsAndFollowsTheHighlightedView)
{
    TfrmInsertField picker;
    picker.start(q, ViewFieldsMode);
    EXPECT_EQ(texts(picker.lstViews), (QStringList { u("销售明细"), u("销售单"), u("商品") }));
    EXPECT_EQ(picker.chosenView(), u("销售明细"));
    EXPECT_EQ(texts(picker.lstFields).size(), 5);
    EXPECT_EQ(picker.chosenPiece(), u(" [销售明细.单号] "));

    picker.lstViews->setCurrentRow(2);
    EXPECT_EQ(texts(picker.lstFields), (QStringList { u("商品"), u("编码"), u("名称") }));
    picker.lstFields->setCurrentRow(2);
    EXPECT_EQ(picker.chosenPiece(), u(" [商品.名称] "));
    shoot(picker, "wizard-insertfield-views.png");

    picker.start(q, ResultFieldsMode);
    EXPECT_EQ(texts(picker.lstViews), QStringList { u("查询结果") });
    EXPECT_EQ(texts(picker.lstFields), (QStringList { u("商品名称"), u("金额_合计") }));
    EXPECT_EQ(picker.chosenPiece(), u(" [查询结果.商品名称] "));
    shoot(picker, "wizard-insertfield-result.png");
}

TEST_P(WizardDialogsDbTest, FieldPickerWithAnUncataloguedViewOffersNoField)
{
    exec(QStringLiteral("delete from MAKEREPORTSELECTFIELD where View_Id = 'Commodity'"));
    TfrmInsertField picker;
    picker.start(q, ViewFieldsMode);
    picker.lstViews->setCurrentRow(2);
    EXPECT_EQ(picker.lstFields->count(), 0);
    EXPECT_EQ(picker.chosenPiece(), QString());
}

TEST_P(WizardDialogsDbTest, FieldPickerShowsACatalogueFailureAndKeepsTheViews)
{
    exec(QStringLiteral("drop table MAKEREPORTSELECTFIELD"));
    answerer.answerButton(platform::IDOK);
    TfrmInsertField picker;
    ModalRunnerGuard driver([](QWidget &) { return int(QDialog::Accepted); });
    EXPECT_EQ(picker.Execute(q, ViewFieldsMode), int(QDialog::Accepted));
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_TRUE(answerer.calls()[0].text.contains(u("MAKEREPORTSELECTFIELD"), Qt::CaseInsensitive))
        << answerer.calls()[0].text.toStdString();
    EXPECT_EQ(picker.lstViews->count(), 3);
    EXPECT_EQ(picker.lstFields->count(), 0);
    EXPECT_EQ(picker.chosenPiece(), QString());
}

TEST_P(WizardDialogsDbTest, WithoutADisplayThePickerIsNeverShown)
{
    ASSERT_FALSE(hasDisplay());
    TfrmInsertField picker;
    EXPECT_THROW(picker.Execute(q, ViewFieldsMode), ENoDisplay);
    EXPECT_FALSE(picker.isVisible());
}

TAVOR_ENGINE_TEST_SUITE(WizardDialogsDbTest);

} // namespace
