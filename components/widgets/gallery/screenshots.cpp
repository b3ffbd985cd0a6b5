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

int runGallery(QApplication &app, QWidget &window, const QString &defaultDir,
    const std::function<bool(const QDir &)> &takeShots)
{
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--screenshots")));
    if (at < 0) {
        window.show();
        return app.exec();
    }
    const QString dirName = at + 1 < args.size() ? args.at(at + 1) : defaultDir;
    QDir dir(dirName);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dirName));
        return 1;
    }
    window.show();
    QApplication::processEvents();
    return takeShots(dir) ? 0 : 1;
}

} // namespace gallery
