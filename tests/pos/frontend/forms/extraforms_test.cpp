// The bill search, day report and commodity windows, headless, with pictures
// under $TAVOR_SCREENSHOT_DIR.
#include "tests/pos/frontend/sale/saletest.h"

#include "pos/frontend/app/demobasket.h"
#include "pos/frontend/app/demoreprint.h"
#include "pos/frontend/forms/tbatcodesel_frm.h"
#include "pos/frontend/forms/tcommodityinfofrm.h"
#include "pos/frontend/forms/tdayprintstyleform.h"
#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/forms/tsearchbill_frm.h"
#include "pos/frontend/sale/hungbills.h"

#include "pos/data/billcode.h"
#include "pos/data/posglobals.h"
#include "pos/data/posfunctions.h"

#include "components/widgets/figuredrawing.h"
#include "platform/text/gbk.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"
#include "support/figurereader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QHeaderView>
#include <QTableWidget>

namespace {

// Renders the widget to an image and fails the test under the picture's name if nothing came out.
// The image goes to disk only when the directory variable is set, so an ordinary run still checks
// the rendering but leaves no files.
void picture(QWidget &w, const char *name)
{
    // The size the window opens with, never below what its layout needs.
    w.resize(w.size().expandedTo(w.sizeHint()));
    // grab() renders a widget that was never shown, so callers may pass a form straight after
    // building it.
    const QImage image = w.grab().toImage();
    EXPECT_FALSE(image.isNull()) << name;
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
}

// Sends a bare key press straight to the target, with no release and no text. Neither focus nor an
// active window is needed, so it also works on forms that are not on screen.
void key(QWidget *target, int k)
{
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
    // sendEvent returns after the handlers have run and does not take ownership, so the event can
    // live on the stack and callers can check the result at once.
    QApplication::sendEvent(target, &down);
}

TEST(BillSearchForm, EnterTakesTheCurrentCodeAndEscNone)
{
    const QList<posfront::BillListRow> rows { { QStringLiteral("20261214001010010001"), QStringLiteral("天然矿泉水550ml,冰红茶饮料500ml") },
        { QStringLiteral("20261214001010010002"), QStringLiteral("纯牛奶250ml") } };
    // The second argument chooses the caption: 2 gives the hung bills here, 0 gives all bills
    // further down.
    posfront::TSearchBill_Frm form(rows, 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("查找单据---挂起单据"));
    picture(form, "TSearchBill_Frm");
    // The second row is chosen so that a form answering with its first row regardless would fail.
    form.FlatDBGrid1->selectRow(1);
    key(&form, Qt::Key_Return);
    EXPECT_EQ(form.SelectedCode, QStringLiteral("20261214001010010002"));
    // A fresh form is needed, because Enter has already filled SelectedCode in the first one.
    posfront::TSearchBill_Frm other(rows, 0);
    key(&other, Qt::Key_Escape);
    EXPECT_TRUE(other.SelectedCode.isEmpty());
    EXPECT_EQ(other.windowTitle(), QStringLiteral("查找单据---所有单据"));
}

// What a plain table's cell reads in the picture of its grid, in the grid's font.
QString readCell(QTableWidget *grid, int row, int column)
{
    // Lets pending layout and resize events run first, so that a column width set just before is
    // already in the geometry read below.
    QApplication::processEvents();
    // visualRect counts from the viewport's corner, so the viewport is grabbed and not the whole
    // grid, whose headers would shift the cell.
    const QImage picture = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    // One pixel is cut off at the left and the right to keep grid lines away from the reader.
    return testsupport::readFigure(picture, cell.adjusted(1, 0, -1, 0), grid->font());
}

// The batch choice's quantity is a figure: in a narrow column it reads whole (smaller) or marked,
// never as its first digits and an ellipsis. Its batch codes, all digits or not, stay texts.
TEST(PlainTables, ABatchQuantityReadsWholeOrMarked)
{
    // The large one in the second row, away from the highlight of the first.
    posfront::TBatCodeSel_Frm form({ { QStringLiteral("B240615"), 80 }, { QStringLiteral("26121601001010010001"), 1234567.891 } });
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    form.FlatDBGrid->setFont(font);
    form.FlatDBGrid->resizeRowsToContents();
    form.resize(1400, 300);
    form.show();
    // The width the figure needs at full size; the column widths below are shares of it.
    const int need = QFontMetrics(font).horizontalAdvance(QStringLiteral("1234567.891"));
    // FigureRole is what tells the two columns apart. It must be set on the quantity and absent on
    // the code, even though that code is nothing but digits.
    EXPECT_TRUE(form.FlatDBGrid->item(1, 1)->data(widgets::FigureRole).toBool());
    EXPECT_FALSE(form.FlatDBGrid->item(1, 0)->data(widgets::FigureRole).toBool()) << "a code of digits is a text";
    // A stretched last section takes whatever width is left over, which would override the widths
    // set in the loop.
    form.FlatDBGrid->horizontalHeader()->setStretchLastSection(false);
    // One width with room to spare, one where the figure fits only when drawn smaller, and one too
    // narrow for that. If the figure needed 200 pixels, the columns would be 308, 178 and 108
    // wide.
    for (const double share : { 1.5, 0.85, 0.5 }) {
        form.FlatDBGrid->setColumnWidth(1, int(need * share) + 8);
        const QString read = readCell(form.FlatDBGrid, 1, 1);
        // Down to 0.85 the digits must read whole. At 0.5 the cell must hold nothing but # signs,
        // at least one, so a blank cell or a leftover digit fails too.
        if (share >= 0.85)
            EXPECT_EQ(read.toStdString(), "1234567.891") << share;
        else
            EXPECT_TRUE(!read.isEmpty() && read.count(u'#') == read.size()) << share << ": " << read.toStdString();
    }
}

// A bill's number is read whole in the bill search, whatever the font makes of its width.
TEST(PlainTables, TheBillSearchShowsEachBillNumberWhole)
{
    // The application font is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const QFont before = QApplication::font();
    QFont big = before;
    big.setPixelSize(22);
    QApplication::setFont(big);
    {
        // The two numbers differ in their last digit alone, so a number cut short at the end could
        // not pass for the right one.
        const QList<posfront::BillListRow> rows { { QStringLiteral("26121601001010010001"), QStringLiteral("纯牛奶250ml") },
            { QStringLiteral("26121601001010010002"), QStringLiteral("天然矿泉水550ml") } };
        posfront::TSearchBill_Frm form(rows, 0);
        form.FlatDBGrid1->resizeRowsToContents();
        form.show();
        EXPECT_EQ(readCell(form.FlatDBGrid1, 1, 0).toStdString(), "26121601001010010002");
    }
    QApplication::setFont(before);
}

TEST(DayReportForm, ShowsEachFigureAndWhatCouldNotBeRead)
{
    posfront::DayReport r;
    // The figures run 10, 20, 30 and so on, so a label's amount tells which index it was read
    // from: 10.00 is index 0 and 70.00 is index 6.
    for (int f = 0; f < posfront::DayFigureCount; ++f)
        r.figures[f] = corelink::Currency::fromDouble(10 * (f + 1));
    posfront::TDayPrintStyleForm form(r, QDate(2026, 12, 14), QStringLiteral("张丽"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("当日收银汇总"));
    EXPECT_EQ(form.labSale->text(), QStringLiteral("10.00"));
    EXPECT_EQ(form.labOutAmount->text(), QStringLiteral("70.00"));
    EXPECT_EQ(form.labTotal->text(), QStringLiteral("0.00")); // 10 + 60 - 70
    picture(form, "TDayPrintStyleForm");

    // One error entry is enough for the total to show the failure text in place of an amount.
    posfront::DayReport failed;
    failed.errors << QStringLiteral("本地: no such table");
    posfront::TDayPrintStyleForm broken(failed, QDate(2026, 12, 14), QStringLiteral("张丽"));
    EXPECT_EQ(broken.labTotal->text(), QStringLiteral("读取失败"));
}

// Off line the figures are this register's bills only: the form says so above them, and says
// nothing of the kind when the server's book was read.
TEST(DayReportForm, SaysOffLineThatTheServersBillsAreNotIncluded)
{
    posfront::DayReport r;
    for (int f = 0; f < posfront::DayFigureCount; ++f)
        r.figures[f] = corelink::Currency::fromDouble(12.5);
    posfront::TDayPrintStyleForm online(r, QDate(2026, 12, 14), QStringLiteral("张丽"), nullptr, true);
    // On line the label is not created at all, so the pointer is tested and not the visibility.
    EXPECT_EQ(online.ScopeLabel, nullptr);
    posfront::TDayPrintStyleForm offline(r, QDate(2026, 12, 14), QStringLiteral("张丽"), nullptr, false);
    // Stops the test here when the label is missing, since the lines below dereference it.
    ASSERT_NE(offline.ScopeLabel, nullptr);
    EXPECT_EQ(offline.ScopeLabel->text(), QStringLiteral("单机模式：只统计本机的单据，服务器上的单据未包括在内"));
    // The figures themselves are read as before.
    EXPECT_EQ(offline.labSale->text(), QStringLiteral("12.50"));
    // The layout places its children when the form is shown, so the positions can be compared only
    // after this.
    offline.show();
    EXPECT_LT(offline.ScopeLabel->geometry().bottom(), offline.labSale->geometry().top());
    picture(offline, "TDayPrintStyleFormOffLine");
}

// Fixture for the windows that work on the databases. Its tests are parameterised, and those that
// sell begin with openForSale.
class ExtraForms : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        answers.setAutoConfirm(true);
    }

    // The sale window of cashier 001 on line, ready to sell.
    void openForSale(posfront::TMainfrm &window)
    {
        copyToLocal({ QStringLiteral("Commodity"), QStringLiteral("CommodityUnit") });
        logInAs(QStringLiteral("001"));
        // The operator and the on-line flag are globals, set before the window is attached and
        // started up.
        posdata::bOnline = true;
        window.attach(&module(), nullptr);
        window.LoadPrintSettings();
        window.FinishStartUp();
        window.askBeforeClosing = false;
        window.cashWindowUnattended = true;
        window.cashWindowPicture = QDir(posdata::exeDir()).filePath(QStringLiteral("cash.png"));
        window.controller().store.lockAccountBook = [] { return true; }; // the share lock is the data layer's test
        // The hook holds a reference to the test's local window, so it may fire only while that
        // window lives.
        cashierHost.onNewBill = [&window] { window.controller().NewBill(); };
    }
};

TEST_P(ExtraForms, TheCommodityWindowSearchesAndOffersTheCurrentCode)
{
    posdata::bOnline = true;
    posfront::TCommodityInfoFrm form(&server(), &module().DBLocal, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("选择货品"));
    // The text is not part of the expected code 20001, so the search has to match on something
    // other than the code.
    form.AllED->setText(QStringLiteral("trk"));
    key(&form, Qt::Key_Return);
    ASSERT_GE(form.CommodityGrid->rowCount(), 1);
    EXPECT_EQ(form.currentCode(), QStringLiteral("20001"));
    // An empty search text is valid and lists more than five rows, which also gives the Down key
    // below somewhere to go.
    form.AllED->setText(QString());
    key(&form, Qt::Key_Return);
    EXPECT_GT(form.CommodityGrid->rowCount(), 5);
    // The key goes to the edit box, not the grid, because the cashier keeps typing there while
    // moving through the results.
    key(form.AllED, Qt::Key_Down);
    EXPECT_EQ(form.CommodityGrid->currentRow(), 1) << "the arrows move the results";
    picture(form, "TCommodityInfoFrm");
}

TEST_P(ExtraForms, TheSaleWindowShowsALoadedBillUnderItsOwnCode)
{
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    window.attach(&module(), nullptr);
    window.LoadPrintSettings();
    window.FinishStartUp();
    window.askBeforeClosing = false;
    // A number of its own, so the label can be told apart from the till's current bill code.
    const QString code = QStringLiteral("20261214001010010077");
    addBill(module().DBLocal, code, 1, 1, 1, QDate::currentDate(), 1);
    ASSERT_TRUE(posfront::LoadBill(window.controller(), code, false, false));
    EXPECT_EQ(window.Label_dh->text(), code);
    EXPECT_EQ(window.Label_cashman->text(), QStringLiteral("张丽"));
    // After a new bill the label must follow the global bill code again and not stay on the loaded
    // one.
    window.controller().NewBill();
    EXPECT_EQ(window.Label_dh->text(), posdata::asBillCode);
    window.close();
}

TEST_P(ExtraForms, TheFactoryTicketLayoutReplacesTheShopsOnlyOnYes)
{
    posfront::TMainfrm window;
    window.attach(&module(), nullptr);
    window.askBeforeClosing = false;
    // The file is closed when the lambda returns, so the bytes are on disk before the window reads
    // them. A failed ASSERT leaves the lambda, not the test.
    auto write = [](const QString &name, const QByteArray &bytes) {
        QFile f(posdata::exeDir() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // A file that cannot be opened reads as empty, which matches neither layout and so fails the
    // comparison.
    auto ticket = [] {
        QFile f(posdata::exeDir() + QStringLiteral("Ticket.Rpt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    write(QStringLiteral("SysTicket.Rpt"), "factory");
    write(QStringLiteral("Ticket.Rpt"), "shop");
    // The answer is set before the call because the question is asked and answered inside it.
    answers.answerButton(platform::IDNO);
    window.restoreTicketLayout();
    EXPECT_EQ(ticket(), QByteArray("shop"));
    answers.answerButton(platform::IDYES);
    window.restoreTicketLayout();
    EXPECT_EQ(ticket(), QByteArray("factory"));
    EXPECT_EQ(answers.calls().last().text, QStringLiteral("确认要恢复成系统默认的样式吗?"));
}

TEST_P(ExtraForms, TheDemoReprintsItsBillAsGbkTextAndPdfAndPrintsTheDayFigures)
{
    posfront::TMainfrm window;
    openForSale(window);
    // Kept before paying, because a completed sale moves the global on to the next bill code; the
    // ASSERT_NE below relies on that change.
    const QString code = posdata::asBillCode;
    QString text = QStringLiteral("6973112000104"); // one bottle of water by its bar code
    window.controller().keyDown(platform::VK_RETURN, text);
    text = QStringLiteral("5");
    window.controller().dispatch(posfront::fnCashPayment, text);
    ASSERT_NE(posdata::asBillCode, code) << qPrintable(boxes().join(QLatin1Char('|')));

    const QString txt = posdata::exeDir() + QStringLiteral("ticket.txt");
    const QString pdf = posdata::exeDir() + QStringLiteral("ticket.pdf");
    const QStringList log = posfront::ReprintForDemo(window, code, txt, pdf);
    // The log is compared as a whole, so an additional or different line fails as well as a
    // missing one.
    EXPECT_EQ(log, QStringList({ QStringLiteral("line ticket: ") + txt, QStringLiteral("layout ticket: ") + pdf }));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The ticket file holds GBK bytes, which must be decoded before the Chinese text can be
    // searched.
    const QString printed = platform::fromGbk(f.readAll());
    // The ticket prints just the last four characters of the bill code, directly after its label.
    EXPECT_TRUE(printed.contains(QStringLiteral("单号:") + code.right(4))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("天然矿泉水"))) << qPrintable(printed);
    // The cashier entered 5 for goods of 2.00, yet the received amount printed is 2.00.
    EXPECT_TRUE(printed.contains(QStringLiteral("应收款:    2.00 实收:    2.00\n"))) << "what the payments add up to\n"
                                                                                  << qPrintable(printed);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(window.controller().bill.loadedCode.isEmpty()) << "back to a new bill";

    const QStringList day = posfront::DayReportForDemo(window);
    // One line before the figures, one line per figure and one after them, so index 1 is the first
    // figure.
    ASSERT_EQ(day.size(), 1 + posfront::DayFigureCount + 1);
    EXPECT_EQ(day.at(1), QStringLiteral("  当日销售总金额: 2.00"));
    window.close();
}

// The unattended sale's log reads the same on every engine; a bill without a
// salesperson has an empty one, not salesperson 0.
TEST_P(ExtraForms, TheDemoSaleLogsItsBillRowsAlikeOnEveryEngine)
{
    posfront::TMainfrm window;
    openForSale(window);
    const QStringList log = posfront::SellBasket(window, QStringLiteral("6973112000104*2;5"), {});
    // The colon in the pattern keeps the PosComputerBillDetail lines out of this match.
    const QStringList header = log.filter(QRegularExpression(QStringLiteral("^PosComputerBill: ")));
    ASSERT_EQ(header.size(), 1) << qPrintable(log.join(QLatin1Char('\n')));
    const QStringList cells = header.first().mid(QStringLiteral("PosComputerBill: ").size()).split(QStringLiteral(", "));
    // contains() compares whole cells, so "employeeid=" matches an empty value and "employeeid=0"
    // would fail.
    EXPECT_TRUE(cells.contains(QStringLiteral("employeeid="))) << qPrintable(header.first());
    EXPECT_TRUE(cells.contains(QStringLiteral("vipid=0"))) << "a value that is there stays\n" << qPrintable(header.first());
    // The part before the equals sign is the column name; it must be in lower case whichever
    // engine supplied it.
    for (const QString &c : cells)
        EXPECT_EQ(c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 0, 0).toLower()) << qPrintable(c);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^PosComputerBillDetail: "))).size(), 1);
    window.close();
}

TAVOR_ENGINE_TEST_SUITE(ExtraForms);

} // namespace
