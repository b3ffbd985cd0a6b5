#pragma once

#include <QApplication>
#include <concepts>
#include <exception>
#include <utility>

namespace platform {

// The programs' application object. An exception that escapes a slot or an
// event handler is shown in an error box and the event loop goes on, the way
// the old message loop treated its errors.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an exception as the top-level handler does: its message in a box
// captioned with the application's title, stop icon, OK.
void showException(const std::exception &error);
// The same for what the caller is handling now (inside a catch block);
// never throws.
void showCurrentException() noexcept;
// The text showException shows for the error.
QString exceptionMessage(const std::exception &error);

// Wraps a slot so its errors are shown where they happen. An exception that
// unwinds through Qt's own widget code leaves that code's bookkeeping behind,
// so form slots that can fail are best connected through this; the
// application's handler is the net under everything else.
template<class F> auto guarded(F slot)
{
    // Constrained, so Qt can find how many of a signal's arguments it takes.
    return
        [slot = std::move(slot)]<class... Args>(Args && ...args) requires std::invocable<const F &, Args...>
    {
        try {
            slot(std::forward<Args>(args)...);
        } catch (...) {
            showCurrentException();
        }
    };
}

} // namespace platform
