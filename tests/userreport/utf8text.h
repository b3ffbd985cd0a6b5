#pragma once

#include <QString>

namespace {

// The tests' texts are written as UTF-8 literals.
inline QString u(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace
