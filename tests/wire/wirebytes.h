#pragma once

#include <QByteArray>
#include <cstddef>

// Bytes of a literal, embedded NULs included, without the literal's own terminator.
template<std::size_t N> QByteArray wireBytes(const char (&literal)[N])
{
    return QByteArray(literal, qsizetype(N - 1));
}
