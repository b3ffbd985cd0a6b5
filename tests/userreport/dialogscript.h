#pragma once

// Works the dialogs runModal is given, in the order they open, as a user
// would; a nested dialog opens while the step of its opener runs.

#include "userreport/viewer/modalrun.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace userreporttest {

class DialogScript
{
public:
    DialogScript()
        : m_guard([this](QWidget &d) { return next(d); })
    {
    }
    ~DialogScript() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " scripted dialogs never opened"; }
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // The next dialog must be a D; `step` works it and gives its result.
    template<class D> DialogScript &then(std::function<int(D &)> step) { return add(std::move(step), false); }
    // Before the steps already queued: the dialog that opens them.
    template<class D> DialogScript &first(std::function<int(D &)> step) { return add(std::move(step), true); }
    template<class D> DialogScript &cancel()
    {
        return then<D>([](D &) { return int(QDialog::Rejected); });
    }

    bool finished() const { return m_steps.empty(); }

private:
    int next(QWidget &dialog)
    {
        if (m_steps.empty()) {
            ADD_FAILURE() << "no step left for " << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        }
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(dialog);
    }

    template<class D> DialogScript &add(std::function<int(D &)> step, bool atFront)
    {
        auto wrapped = [step = std::move(step)](QWidget &dialog) {
            auto *d = qobject_cast<D *>(&dialog);
            if (!d) {
                ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
                return int(QDialog::Rejected);
            }
            return step(*d);
        };
        if (atFront)
            m_steps.push_front(std::move(wrapped));
        else
            m_steps.push_back(std::move(wrapped));
        return *this;
    }

    std::deque<std::function<int(QWidget &)>> m_steps;
    userreport::ModalRunnerGuard m_guard;
};

} // namespace userreporttest
