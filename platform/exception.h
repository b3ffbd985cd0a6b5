#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

// The base of every failure the system raises, like the old class library's
// exception class: one message text shown to the user as it stands.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    ~Exception() override;

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A text that is not a number, date or other value of the asked type.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace platform
