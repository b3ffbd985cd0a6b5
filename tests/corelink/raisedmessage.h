#pragma once

#include "platform/exception.h"

#include <QString>
#include <functional>

namespace corelinktest {

// The message of the platform exception the action raises, or "<nothing raised>".
inline QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const platform::Exception &e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace corelinktest
