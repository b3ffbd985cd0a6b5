// The gallery of form controls. With --screenshots DIR it saves pictures of the window, the
// calculator, the blob editor, the level combo's open list and the pickers open there and
// exits.
#include "components/widgets/frmblobedit.h"
#include "components/widgets/frmcalculator.h"
#include "components/widgets/gallery/screenshots.h"
#include "components/widgets/tsbtnedit.h"
#include "components/widgets/tslevelcombobox.h"
#include "gallerywindow.h"
#include "pickerswindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

using gallery::saveShot;

// Takes the pictures in turn. saveShot stands left of && each time, so a failed picture makes the
// result false but the later ones are still taken.
bool screenshots(GalleryWindow &window, const QDir &dir)
{
    bool ok = saveShot(&window, dir, QStringLiteral("gallery.png"));

    widgets::TfrmCalculator *calc = widgets::TfrmCalculator::DropDown(window.calculatorOwner());
    // Lets the popup work through its pending show and layout events before it is grabbed.
    QApplication::processEvents();
    ok = saveShot(calc, dir, QStringLiteral("calculator.png")) && ok;
    calc->close();

    window.levelCombo()->showPopup();
    QApplication::processEvents();
    // The open list sits in a top-level window of its own, so that window is grabbed instead of
    // the combo.
    ok = saveShot(window.levelCombo()->view()->window(), dir, QStringLiteral("levelcombo-open.png")) && ok;
    window.levelCombo()->hidePopup();

    for (bool memo : { true, false }) {
        // A new editor for each pass, destroyed at its end, so the memo and graphic bindings do
        // not meet in one editor.
        widgets::TfrmBlobEdit editor(&window);
        if (memo)
            editor.bindMemo(window.notesSource(), QStringLiteral("NOTE"));
        else
            editor.bindGraphic(window.notesSource(), QStringLiteral("PICTURE"));
        editor.show();
        QApplication::processEvents();
        ok = saveShot(&editor, dir,
                     memo ? QStringLiteral("blobedit-memo.png") : QStringLiteral("blobedit-picture.png"))
            && ok;
    }

    PickersWindow pickers;
    ok = pickers.screenshots(dir) && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const QString shots = QStringLiteral("/tmp/widgets-gallery");
    const auto usage = gallery::galleryUsage(
        QStringLiteral("widgets_gallery"), QStringLiteral("The gallery of form controls over demo data."), shots);
    // Comes before QApplication, so a command line that is fully answered here ends the program
    // without starting the GUI.
    if (const auto exitCode = platform::answerCommandLine(usage, argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    GalleryWindow window;
    return gallery::runGallery(app, window, usage, shots,
        [&window](const QDir &dir) { return screenshots(window, dir); });
}
