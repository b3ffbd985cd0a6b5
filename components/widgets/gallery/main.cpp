// The gallery of form controls. With --screenshots DIR it saves pictures of the window, the
// calculator, the blob editor and the level combo's open list there and exits.
#include "components/widgets/frmblobedit.h"
#include "components/widgets/frmcalculator.h"
#include "components/widgets/tsbtnedit.h"
#include "components/widgets/tslevelcombobox.h"
#include "gallerywindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTimer>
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

int screenshots(GalleryWindow &window, const QString &dirName)
{
    QDir dir(dirName);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dirName));
        return 1;
    }
    window.show();
    QApplication::processEvents();
    bool ok = save(&window, dir, QStringLiteral("gallery.png"));

    widgets::TfrmCalculator *calc = widgets::TfrmCalculator::DropDown(window.calculatorOwner());
    QApplication::processEvents();
    ok = save(calc, dir, QStringLiteral("calculator.png")) && ok;
    calc->close();

    window.levelCombo()->showPopup();
    QApplication::processEvents();
    ok = save(window.levelCombo()->view()->window(), dir, QStringLiteral("levelcombo-open.png")) && ok;
    window.levelCombo()->hidePopup();

    for (bool memo : { true, false }) {
        widgets::TfrmBlobEdit editor(&window);
        if (memo)
            editor.bindMemo(window.notesSource(), QStringLiteral("NOTE"));
        else
            editor.bindGraphic(window.notesSource(), QStringLiteral("PICTURE"));
        editor.show();
        QApplication::processEvents();
        ok = save(&editor, dir,
                 memo ? QStringLiteral("blobedit-memo.png") : QStringLiteral("blobedit-picture.png"))
            && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    GalleryWindow window;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--screenshots")));
    if (at >= 0)
        return screenshots(
            window, at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("/tmp/widgets-gallery"));
    window.show();
    return app.exec();
}
