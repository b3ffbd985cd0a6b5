#include "components/widgets/dblookupcomboboxl.h"
#include "components/widgets/figuredrawing.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/exception.h"
#include "support/figurereader.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

using namespace widgets;
using namespace platform;

namespace {

// The login dialog's case: operators listed by code and name, the chosen code kept in a
// field of another dataset.
struct LookupFixture
{
    MemDataSet operators;
    DataSource operatorSource { &operators };
    MemDataSet login;
    DataSource loginSource { &login };
    TDBLookupComboBoxL combo;

    LookupFixture()
    {
        operators.addField(QStringLiteral("OPERATORCODE"), ftString, 10);
        operators.addField(QStringLiteral("OPERATORNAME"), ftString, 20);
        operators.CreateDataSet();
        operators.AppendRecord({ QStringLiteral("001"), QStringLiteral("张三") });
        operators.AppendRecord({ QStringLiteral("002"), QStringLiteral("李四") });
        operators.AppendRecord({ QStringLiteral("003"), QStringLiteral("王五") });
        operators.First();

        login.addField(QStringLiteral("CODE"), ftString, 10);
        login.CreateDataSet();
        login.AppendRecord({ QStringLiteral("002") });

        combo.SetListSource(&operatorSource);
        combo.SetKeyField(QStringLiteral("OPERATORCODE"));
        combo.SetListField(QStringLiteral("OPERATORCODE;OPERATORNAME"));
    }
};

TEST(LookupCombo, ListsEveryRowOfTheListSource)
{
    LookupFixture f;
    ASSERT_EQ(f.combo.listRowCount(), 3);
    EXPECT_EQ(f.combo.listKey(2).toString(), QStringLiteral("003"));
    // Both list fields are offered in the open list.
    EXPECT_EQ(f.combo.model()->columnCount(), 2);
    EXPECT_EQ(f.combo.model()->index(1, 1).data().toString(), QStringLiteral("李四"));
    // Reading the list leaves the list dataset's cursor alone.
    EXPECT_EQ(f.operators.RecNo(), 1);
}

TEST(LookupCombo, BoundFieldChoosesTheShownKeyText)
{
    LookupFixture f;
    f.combo.SetDataSource(&f.loginSource);
    f.combo.SetDataField(QStringLiteral("CODE"));
    EXPECT_EQ(f.combo.KeyValue().toString(), QStringLiteral("002"));
    EXPECT_EQ(f.combo.Text(), QStringLiteral("002"));
    // The list dataset's cursor follows the key, so its name can be read there.
    EXPECT_EQ(f.operators.FieldByName(QStringLiteral("OPERATORNAME"))->AsString(), QStringLiteral("李四"));

    f.combo.SetListFieldIndex(1);
    EXPECT_EQ(f.combo.Text(), QStringLiteral("李四"));
}

TEST(LookupCombo, FieldChangesMoveTheChoice)
{
    LookupFixture f;
    f.combo.SetDataSource(&f.loginSource);
    f.combo.SetDataField(QStringLiteral("CODE"));
    f.login.Edit();
    f.login.FieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("003"));
    EXPECT_EQ(f.combo.Text(), QStringLiteral("003"));
    // A key the list does not have shows nothing.
    f.login.FieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("999"));
    EXPECT_EQ(f.combo.Text(), QString());
    EXPECT_EQ(f.combo.currentIndex(), -1);
}

TEST(LookupCombo, ChoosingARowWritesTheKeyIntoTheBoundField)
{
    LookupFixture f;
    f.combo.SetDataSource(&f.loginSource);
    f.combo.SetDataField(QStringLiteral("CODE"));
    ASSERT_EQ(f.login.State(), dsBrowse);
    emit f.combo.activated(0);
    EXPECT_EQ(f.login.State(), dsEdit);
    EXPECT_EQ(f.login.FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("001"));
    EXPECT_EQ(f.combo.Text(), QStringLiteral("001"));
}

TEST(LookupCombo, ReadOnlyDatasetRefusesTheChoice)
{
    LookupFixture f;
    f.login.setReadOnly(true);
    f.combo.SetDataSource(&f.loginSource);
    f.combo.SetDataField(QStringLiteral("CODE"));
    f.combo.setCurrentIndex(0); // what the user's pick in the list does first
    EXPECT_THROW(emit f.combo.activated(0), platform::Exception);
    EXPECT_EQ(f.login.FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("002"));
    EXPECT_EQ(f.combo.Text(), QStringLiteral("002"));
}

TEST(LookupCombo, UnboundComboKeepsTheChosenKey)
{
    LookupFixture f;
    int clicks = 0;
    f.combo.OnClick = [&](QObject *) { ++clicks; };
    emit f.combo.activated(2);
    EXPECT_EQ(f.combo.KeyValue().toString(), QStringLiteral("003"));
    EXPECT_EQ(f.combo.Text(), QStringLiteral("003"));
    EXPECT_EQ(clicks, 1);
}

TEST(LookupCombo, ListFollowsTheListDataset)
{
    LookupFixture f;
    f.operators.AppendRecord({ QStringLiteral("004"), QStringLiteral("赵六") });
    EXPECT_EQ(f.combo.listRowCount(), 4);
    f.operators.Close();
    EXPECT_EQ(f.combo.listRowCount(), 0);
    EXPECT_EQ(f.combo.Text(), QString());
}

} // namespace

namespace {

// Goods by code (digits, a text field) with their price (a number field), the price shown in
// the open list's second column `width` pixels wide; what the list's picture reads there.
QString priceReadOffTheOpenList(int width, TDBLookupComboBoxL &combo)
{
    combo.showPopup();
    auto *view = qobject_cast<QTableView *>(combo.view());
    EXPECT_TRUE(view);
    if (!view)
        return QString();
    view->horizontalHeader()->setStretchLastSection(false);
    view->setColumnWidth(1, width);
    view->resizeRowsToContents();
    QApplication::processEvents();
    const QImage picture = view->viewport()->grab().toImage();
    // The second row: the first is the current one, highlighted.
    const QRect cell = view->visualRect(combo.model()->index(1, 1));
    combo.hidePopup();
    return testsupport::readFigure(picture, cell.adjusted(1, 0, -1, 0), view->font());
}

} // namespace

// A number field's value is a figure in the open list: whole (smaller) or marked, never its
// first digits and an ellipsis; a code field of digits is a text.
TEST(LookupCombo, TheOpenListDrawsANumberFieldsValueByTheFigureRule)
{
    MemDataSet goods;
    goods.addField(QStringLiteral("CODE"), ftString, 20);
    goods.addField(QStringLiteral("PRICE"), ftFloat);
    goods.CreateDataSet();
    goods.AppendRecord({ QStringLiteral("26121601001010010001"), 1.5 });
    goods.AppendRecord({ QStringLiteral("26121601001010010002"), 1234567.891 });
    goods.First();
    DataSource source(&goods);
    TDBLookupComboBoxL combo;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    combo.view()->setFont(font);
    combo.SetListSource(&source);
    combo.SetKeyField(QStringLiteral("CODE"));
    combo.SetListField(QStringLiteral("CODE;PRICE"));
    combo.resize(900, 40);
    combo.show();
    ASSERT_EQ(combo.listRowCount(), 2);
    EXPECT_TRUE(combo.model()->index(1, 1).data(FigureRole).toBool());
    EXPECT_FALSE(combo.model()->index(1, 0).data(FigureRole).toBool()) << "a code of digits is a text";
    const QString shown = combo.model()->index(1, 1).data().toString();
    const int need = QFontMetrics(font).horizontalAdvance(shown);
    // The first opening lays the list out (offscreen, it grabs empty); the list as it opens again is read.
    priceReadOffTheOpenList(need + 20, combo);
    EXPECT_EQ(priceReadOffTheOpenList(need + 20, combo), shown);
    // Whole and smaller, or marked, where it does not fit.
    EXPECT_EQ(priceReadOffTheOpenList(int(need * 0.85) + 8, combo), shown);
    const QString marked = priceReadOffTheOpenList(need / 2, combo);
    EXPECT_FALSE(marked.isEmpty());
    EXPECT_EQ(marked.count(u'#'), marked.size()) << marked.toStdString();
}
