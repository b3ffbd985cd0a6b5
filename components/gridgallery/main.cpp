// The grid gallery. With --screenshots DIR it saves pictures of the window and of each grid
// after a few key presses there and exits.
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "gridgallerywindow.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <cstdio>

namespace {

bool save(QWidget *w, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void press(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &event);
    QApplication::processEvents();
}

int screenshots(GridGalleryWindow &window, const QString &dirName)
{
    QDir dir(dirName);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dirName));
        return 1;
    }
    window.show();
    QApplication::processEvents();
    window.dataGrid()->setFocus();
    press(window.dataGrid(), Qt::Key_Down);
    press(window.dataGrid(), Qt::Key_Down);
    press(window.dataGrid(), Qt::Key_Right);
    QApplication::processEvents();
    bool ok = save(&window, dir, QStringLiteral("gallery.png"));
    ok = save(window.flatGrid(), dir, QStringLiteral("flatgrid.png")) && ok;
    ok = save(window.dataGrid(), dir, QStringLiteral("datagrid.png")) && ok;
    press(window.dataGrid(), Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 6; ++i)
        press(window.dataGrid(), Qt::Key_Right);
    ok = save(window.dataGrid(), dir, QStringLiteral("datagrid-end.png")) && ok;
    ok = save(window.emptyGrid(), dir, QStringLiteral("datagrid-empty.png")) && ok;
    ok = save(window.unboundGrid(), dir, QStringLiteral("flatgrid-unbound.png")) && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    GridGalleryWindow window;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--screenshots")));
    if (at >= 0)
        return screenshots(
            window, at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("/tmp/grid-gallery"));
    window.show();
    return app.exec();
}
