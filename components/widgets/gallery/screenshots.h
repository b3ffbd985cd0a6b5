#pragma once

#include "platform/commandline.h"

#include <QString>
#include <functional>

class QApplication;
class QDir;
class QWidget;

namespace gallery {

// Saves a picture of w as dir/name and prints its path; false, with a line on stderr, when
// it cannot be written.
bool saveShot(QWidget *w, const QDir &dir, const QString &name);

// A gallery program's command line: --screenshots [DIR], DIR defaulting to defaultDir.
platform::ProgramUsage galleryUsage(const QString &program, const QString &summary, const QString &defaultDir);

// The main loop of a gallery program. With --screenshots [DIR] it creates DIR (defaultDir
// when none is given), shows the window and lets takeShots save its pictures there, and
// returns 0 only when every picture was saved; otherwise it shows the window for a person.
int runGallery(QApplication &app, QWidget &window, const platform::ProgramUsage &usage, const QString &defaultDir,
    const std::function<bool(const QDir &)> &takeShots);

} // namespace gallery
