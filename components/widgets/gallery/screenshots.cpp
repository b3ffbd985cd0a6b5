/*
 * Shared frame of the gallery programs: it describes their command line, runs the window either
 * for a person or for pictures, and saves a widget as an image. Usage from galleryUsage goes into
 * runGallery, which calls back takeShots once the window is up.
 */
#include "components/widgets/gallery/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

namespace gallery {

bool saveShot(QWidget *w, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

platform::ProgramUsage galleryUsage(const QString &program, const QString &summary, const QString &defaultDir)
{
    return { program, { QStringLiteral("[--screenshots [DIR]]") }, summary,
        { { QStringLiteral("--screenshots"), QStringLiteral("DIR"),
            QStringLiteral("saves pictures into DIR (default %1) and ends").arg(defaultDir), true } },
        true };
}

int runGallery(QApplication &app, QWidget &window, const platform::ProgramUsage &usage, const QString &defaultDir,
    const std::function<bool(const QDir &)> &takeShots)
{
    // mid(1) drops the program name.
    const platform::CommandLine line(usage, app.arguments().mid(1));
    const QString option = QStringLiteral("--screenshots");
    if (!line.isSet(option)) {
        window.show();
        return app.exec();
    }
    const QString dirName = line.value(option, defaultDir);
    QDir dir(dirName);
    // Creates the directory itself with any missing parents, and also succeeds when it already
    // exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dirName));
        return 1;
    }
    window.show();
    // app.exec() is not entered on this path, so the show and layout events are processed by hand
    // before pictures are taken.
    QApplication::processEvents();
    return takeShots(dir) ? 0 : 1;
}

} // namespace gallery
