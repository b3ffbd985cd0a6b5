#include "platform/ui/application.h"

#include "platform/exception.h"
#include "platform/ui/messagebox.h"

#include <QDebug>

namespace platform {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

Application::~Application() = default;

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return false;
    }
}

QString exceptionMessage(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

void showException(const std::exception &error)
{
    MessageBox(exceptionMessage(error), applicationTitle(), MB_OK | MB_ICONHAND);
}

void showCurrentException() noexcept
{
    // Showing the error may itself fail (no window system, a test answerer
    // with no answer left); that must not end the program from an event handler.
    if (!std::current_exception())
        return;
    try {
        try {
            throw;
        } catch (const std::exception &e) {
            showException(e);
        } catch (...) {
            MessageBox(QStringLiteral("未知错误"), applicationTitle(), MB_OK | MB_ICONHAND);
        }
    } catch (const std::exception &e) {
        qCritical().noquote() << "error while showing an error:" << exceptionMessage(e);
    } catch (...) {
        qCritical("error while showing an error");
    }
}

} // namespace platform
