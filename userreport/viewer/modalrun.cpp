/*
 * Runs windows modally through one process-wide runner: a replacement set by setModalRunner or a
 * guard takes the call, otherwise the window's own exec runs, provided there is a display.
 */
#include "userreport/viewer/modalrun.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>

namespace userreport {

namespace {

Q_LOGGING_CATEGORY(lcViewer, "tavor.userreport.viewer")

ModalRunner &runner()
{
    static ModalRunner r;
    return r;
}

} // namespace

void setModalRunner(ModalRunner r)
{
    runner() = std::move(r);
}

ModalRunnerGuard::ModalRunnerGuard(ModalRunner r)
    : m_previous(std::move(runner()))
{
    runner() = std::move(r);
}

ModalRunnerGuard::~ModalRunnerGuard()
{
    // Guards must end in reverse order of creation, since each puts back the runner it found.
    runner() = std::move(m_previous);
}

bool hasDisplay()
{
    // Widgets need a QApplication; a plain QCoreApplication counts as no display.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

int runModal(QWidget &window, const std::function<int()> &exec)
{
    // Asked before the display test, so an installed runner also works on the offscreen platform.
    if (runner())
        return runner()(window);
    if (!hasDisplay()) {
        const QString title = window.windowTitle();
        qCWarning(lcViewer) << "no display to show" << title;
        throw ENoDisplay(QStringLiteral("没有显示设备, 无法显示窗口: ") + title);
    }
    return exec();
}

int runModal(QDialog &dialog)
{
    return runModal(dialog, [&dialog] { return dialog.exec(); });
}

} // namespace userreport
