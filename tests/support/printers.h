#pragma once

// How failure messages show the values tests compare: amounts as decimals, texts and lists
// of texts as their characters, dates and times as text, enumerators by name. Without these
// GoogleTest shows such values as their bytes ("8-byte object <9C-70 ...>"). Every test source
// gets this header first (the tests' main library adds it to each compile).

#include <QtGlobal>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class QByteArray;
class QChar;
class QDate;
class QDateTime;
class QString;
class QTime;
class QVariant;

void PrintTo(const QString &text, std::ostream *os);
void PrintTo(QChar c, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
void PrintTo(QDate date, std::ostream *os);
void PrintTo(QTime time, std::ostream *os);
void PrintTo(const QDateTime &time, std::ostream *os);

namespace corelink {
struct Currency;
// "12.3400"
void PrintTo(const Currency &amount, std::ostream *os);
} // namespace corelink

namespace testsupport::enumnames {

// The compiler's own spelling of a type or a constant, from its function signature.
template <class T>
constexpr std::string_view signatureOf()
{
    return __PRETTY_FUNCTION__;
}

template <auto V>
constexpr std::string_view signatureOfValue()
{
    return __PRETTY_FUNCTION__;
}

// What follows "= " in a signature "... [with X = what]" (or "; ...").
std::string_view afterWith(std::string_view signature);

constexpr int First = -8;
constexpr int Last = 63;

// "SaveResult::NotSaved" for an enumerator in [First, Last], "posfront::SaveResult(42)" otherwise.
// The names are the compiler's, read once per enumeration.
template <class E, int... I>
std::string nameOf(E value, std::integer_sequence<int, I...>)
{
    static const std::array<std::string_view, sizeof...(I)> names = { afterWith(signatureOfValue<E(First + I)>())... };
    const long long n = static_cast<long long>(static_cast<std::underlying_type_t<E>>(value));
    if (n >= First && n <= Last) {
        const std::string_view name = names[size_t(n - First)];
        // Not an enumerator: the compiler writes a cast, "(posfront::SaveResult)42".
        if (!name.empty() && name.front() != '(') {
            const size_t scope = name.rfind("::", name.rfind("::") - 1);
            return std::string(scope == std::string_view::npos ? name : name.substr(scope + 2));
        }
    }
    return std::string(afterWith(signatureOf<E>())) + '(' + std::to_string(n) + ')';
}

// Only a scoped enumeration is sure to hold every value of the range searched (its
// underlying type is fixed); an unscoped one shows its type and number.
template <class E>
void print(E value, std::ostream *os)
{
    if constexpr (std::is_convertible_v<E, long long>)
        *os << afterWith(signatureOf<E>()) << '(' << static_cast<long long>(value) << ')';
    else
        *os << nameOf(value, std::make_integer_sequence<int, Last - First + 1>());
}

} // namespace testsupport::enumnames

// Enumerators by name: GoogleTest finds a printer in the enumeration's own namespace, so
// there is one in each namespace of the tree that declares enumerations. An enumeration of
// a test's anonymous namespace still shows as its number (unscoped) or bytes.
#define TAVOR_ENUM_PRINTER                                                                                             \
    template <class E>                                                                                                 \
        requires std::is_enum_v<E>                                                                                     \
    void PrintTo(const E &value, std::ostream *os)                                                                     \
    {                                                                                                                  \
        testsupport::enumnames::print(value, os);                                                                      \
    }

TAVOR_ENUM_PRINTER
namespace platform { TAVOR_ENUM_PRINTER }
namespace platform::sqlscan { TAVOR_ENUM_PRINTER }
namespace corelink { TAVOR_ENUM_PRINTER }
namespace widgets { TAVOR_ENUM_PRINTER }
namespace report { TAVOR_ENUM_PRINTER }
namespace wire { TAVOR_ENUM_PRINTER }
namespace posdata { TAVOR_ENUM_PRINTER }
namespace posfront { TAVOR_ENUM_PRINTER }
namespace server { TAVOR_ENUM_PRINTER }
namespace userreport { TAVOR_ENUM_PRINTER }
namespace userreport::business { TAVOR_ENUM_PRINTER }

#undef TAVOR_ENUM_PRINTER
