/*
 * Decides how a modal window runs: an installed runner works it, otherwise a missing display
 * raises ENoDisplay, otherwise exec() shows it. The remaining functions steer Qt's platform choice
 * through QT_QPA_PLATFORM, which has to be set before the application object is created, and
 * report afterwards whether the tried display failed.
 */
#include "platform/ui/modalrun.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcModal, "tavor.platform.ui")

// The display fallBackToOffscreen left for Qt to try first.
QByteArray &triedDisplay()
{
    static QByteArray d;
    return d;
}

ModalRunner &runner()
{
    static ModalRunner r;
    return r;
}

} // namespace

bool hasDisplay()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString name = QGuiApplication::platformName();
    // "minimal" and its variants ("minimalegl") draw nowhere a person looks.
    return name != QLatin1String("offscreen") && !name.startsWith(QLatin1String("minimal"));
}

bool displayConfigured()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void chooseOffscreenWithoutDisplay()
{
    if (!displayConfigured())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void fallBackToOffscreen()
{
    if (!displayConfigured()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    // A platform chosen explicitly stays, and staleDisplay() then has nothing to report.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // Qt tries the platforms in turn: a display that does not answer is left for the next.
    triedDisplay() = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? qgetenv("DISPLAY") : qgetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
}

QString staleDisplay()
{
    // Before the application object exists hasDisplay() is false, so even a working display would
    // be reported.
    if (triedDisplay().isEmpty() || hasDisplay())
        return {};
    return QString::fromLocal8Bit(triedDisplay());
}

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
    // Nested guards must end in reverse order of creation, or an older runner is put back out of
    // turn.
    runner() = std::move(m_previous);
}

int runModal(QWidget &window, const std::function<int()> &exec)
{
    // Asked before the display check, so tests can work windows on the offscreen platform; exec is
    // then not called.
    if (runner())
        return runner()(window);
    if (!hasDisplay()) {
        const QString title = window.windowTitle();
        qCWarning(lcModal) << "no display to show" << title;
        throw ENoDisplay(QStringLiteral("没有显示设备, 无法显示窗口: ") + title);
    }
    return exec();
}

int runModal(QDialog &dialog)
{
    return runModal(dialog, [&dialog] { return dialog.exec(); });
}

} // namespace platform
