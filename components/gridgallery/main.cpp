// The grid gallery. With --screenshots DIR it saves pictures of the window and of each grid
// after a few key presses there and exits.
#include "components/widgets/gallery/screenshots.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "gridgallerywindow.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

namespace {

using gallery::saveShot;

void press(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &event);
    QApplication::processEvents();
}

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
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    GridGalleryWindow window;
    return gallery::runGallery(app, window, QStringLiteral("/tmp/grid-gallery"),
        [&window](const QDir &dir) { return screenshots(window, dir); });
}
