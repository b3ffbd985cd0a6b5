// The grid gallery. With --screenshots DIR it saves pictures of the window and of each grid
// after a few key presses there and exits.
#include "components/widgets/gallery/screenshots.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "gridgallerywindow.h"
#include "platform/db/datasetfield.h"
#include "platform/db/memdataset.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <cstdio>

namespace {

using gallery::saveShot;

// The event goes straight to the widget through sendEvent, and no key release follows. Pending
// events are run afterwards, so that a repaint or focus change caused by the key is done before
// the next key or picture.
void press(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &event);
    QApplication::processEvents();
}

// The steps share one window and build on one another: rows selected or edited here are what later
// pictures start from, so moving a step changes the pictures after it. saveShot stands to the left
// of "&& ok", so a failed picture is remembered while the following ones are still taken.
bool screenshots(GridGalleryWindow &window, const QDir &dir)
{
    window.dataGrid()->setFocus();
    press(window.dataGrid(), Qt::Key_Down);
    press(window.dataGrid(), Qt::Key_Down);
    press(window.dataGrid(), Qt::Key_Right);
    QApplication::processEvents();
    bool ok = saveShot(&window, dir, QStringLiteral("gallery.png"));
    ok = saveShot(window.flatGrid(), dir, QStringLiteral("flatgrid.png")) && ok;
    ok = saveShot(window.dataGrid(), dir, QStringLiteral("datagrid.png")) && ok;
    press(window.dataGrid(), Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 6; ++i)
        press(window.dataGrid(), Qt::Key_Right);
    ok = saveShot(window.dataGrid(), dir, QStringLiteral("datagrid-end.png")) && ok;
    ok = saveShot(window.emptyGrid(), dir, QStringLiteral("datagrid-empty.png")) && ok;
    ok = saveShot(window.unboundGrid(), dir, QStringLiteral("flatgrid-unbound.png")) && ok;

    // The money grid: two sale lines selected from the indicator, then a price typed in.
    widgets::TTSDBMoneyGrid *money = window.moneyGrid();
    money->setFocus();
    window.saleLines()->setRecNo(2);
    money->SelectedRows().SetCurrentRowSelected(true);
    window.saleLines()->setRecNo(3);
    money->SelectedRows().SetCurrentRowSelected(true);
    QApplication::processEvents();
    ok = saveShot(money, dir, QStringLiteral("moneygrid-selected.png")) && ok;
    // Editing another line: the selected lines carry the edit picture too.
    window.saleLines()->setRecNo(1);
    window.saleLines()->Edit();
    QApplication::processEvents();
    ok = saveShot(money, dir, QStringLiteral("moneygrid-selected-editing.png")) && ok;
    window.saleLines()->Cancel();
    press(money, Qt::Key_Escape);
    window.saleLines()->setRecNo(4);
    money->SetSelectedIndex(2);
    for (const char *key : { "1", "3", ".", "8" }) {
        // Asked again for each key, since an earlier key may have opened an editor that took the
        // focus. With no focus widget the grid itself gets the key.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : money;
        const QString text = QString::fromLatin1(key);
        // Qt's digit keys are consecutive, so "3" gives Key_0 + 3 = Key_3, while the point needs a
        // case of its own. The text goes along because editors insert it; the four keys spell
        // 13.8.
        QKeyEvent event(QEvent::KeyPress, text == QLatin1String(".") ? Qt::Key_Period : Qt::Key_0 + text.toInt(),
            Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }
    ok = saveShot(money, dir, QStringLiteral("moneygrid-editing.png")) && ok;
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : money;
    press(target, Qt::Key_Down);
    ok = saveShot(money, dir, QStringLiteral("moneygrid-posted.png")) && ok;

    // The first bill's lines float over its lines cell, opened by the cell's button.
    widgets::TTSDBMoneyGrid *bills = window.billGrid();
    bills->setFocus();
    // This column has to hold a nested data set, or the cast below yields null and the run fails.
    bills->SetSelectedIndex(2);
    bills->ShowEditor();
    QApplication::processEvents();
    ok = saveShot(bills, dir, QStringLiteral("billgrid.png")) && ok;
    bills->EditButtonClick();
    QApplication::processEvents();
    auto *linesField = dynamic_cast<platform::DataSetField *>(bills->SelectedField());
    widgets::TTsCustomDBGrid *lines = linesField ? bills->popupEditorFor(linesField->NestedDataSet()) : nullptr;
    // Ends the run whatever ok holds, because lines->window() below needs a real grid.
    if (!lines) {
        std::fprintf(stderr, "grid gallery: the bill's lines did not open\n");
        return false;
    }
    ok = saveShot(lines->window(), dir, QStringLiteral("billgrid-lines.png")) && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const QString shots = QStringLiteral("/tmp/grid-gallery");
    const auto usage = gallery::galleryUsage(
        QStringLiteral("grid_gallery"), QStringLiteral("The gallery of the data grids over demo data."), shots);
    // Asked before QApplication exists, so a command line that is answered with an exit code opens
    // no window.
    if (const auto exitCode = platform::answerCommandLine(usage, argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    GridGalleryWindow window;
    return gallery::runGallery(app, window, usage, shots,
        [&window](const QDir &dir) { return screenshots(window, dir); });
}
