#include "support/printers.h"

#include "corelink/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(QChar c, std::ostream *os)
{
    *os << '\'' << QString(c).toStdString() << "' (U+" << QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0').toStdString()
        << ')';
}

void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << "bytes \"" << bytes.toPercentEncoding(" !#$&'()*+,-./:;=?@[]^_`{|}~").toStdString() << '"';
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    if (value.isNull()) {
        *os << "QVariant(" << (value.isValid() ? value.typeName() : "invalid") << ", NULL)";
        return;
    }
    *os << "QVariant(" << value.typeName() << ", ";
    if (value.typeId() == QMetaType::QByteArray)
        PrintTo(value.toByteArray(), os);
    else
        PrintTo(value.toString(), os);
    *os << ')';
}

void PrintTo(QDate date, std::ostream *os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("invalid date"));
}

void PrintTo(QTime time, std::ostream *os)
{
    *os << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid time"));
}

void PrintTo(const QDateTime &time, std::ostream *os)
{
    *os << (time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz t")).toStdString()
                           : std::string("invalid date and time"));
}

namespace corelink {

void PrintTo(const Currency &amount, std::ostream *os)
{
    const qint64 magnitude = amount.raw < 0 ? -amount.raw : amount.raw;
    *os << (amount.raw < 0 ? "-" : "") << magnitude / Currency::Scale << '.'
        << QStringLiteral("%1").arg(magnitude % Currency::Scale, 4, 10, QLatin1Char('0')).toStdString();
}

} // namespace corelink

namespace testsupport::enumnames {

std::string_view afterWith(std::string_view signature)
{
    const size_t at = signature.find("= ");
    if (at == std::string_view::npos)
        return signature;
    std::string_view rest = signature.substr(at + 2);
    const size_t end = rest.find_first_of(";]");
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

} // namespace testsupport::enumnames
