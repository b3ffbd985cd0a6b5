/*
 * Turns column values between the forms engines and users supply and the single QVariant type kept
 * for each field type, then formats and compares them. Writes through a Field meet in
 * setAsVariant(), which converts first and only then hands the value to the dataset; reads start
 * at value(), which looks into the dataset's active record by the field's index. convertValue() is
 * the shared rule book: the setters use it, and so do the typed getters when the stored type is
 * not the one asked for. The helpers in the unnamed namespace parse dates, times and numbers and
 * report failure by an invalid result, which convertValue() turns into an EConvertError. Null is
 * an ordinary value throughout: it reads as 0, false or empty, and sorts first.
 */
#include "platform/db/field.h"

#include "platform/db/dataset.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/floatformat.h"
#include "platform/text/wallclock.h"

#include <QLocale>
#include <cmath>

namespace platform {

namespace {

// A value without a text form, such as a list of rows, appears as empty quotes in the message.
QString notValid(const QVariant &v, const char *what)
{
    return QStringLiteral("'%1' is not a valid %2 value").arg(v.toString(), QLatin1String(what));
}

// A field type as the cashier's message names it.
QString kindName(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
        return QStringLiteral("整数");
    case ftBoolean:
        return QStringLiteral("逻辑值");
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QStringLiteral("数值");
    case ftDate:
        return QStringLiteral("日期");
    case ftTime:
        return QStringLiteral("时间");
    case ftDateTime:
        return QStringLiteral("日期时间");
    // Strings, memos, blobs, row sets and unknown types have no word of their own and share the
    // general one.
    default:
        return QStringLiteral("值");
    }
}

// The stored form 'yyyy-MM-dd HH:mm:ss.zzz' read field by field: every row of a date-time
// column carries it, and the general parser costs tens of microseconds a value. Invalid when
// the text is not exactly that form; a reading the local zone skips is still that reading.
QDateTime storedFormDateTime(const QString &s)
{
    // A 'd' stands for one digit; any other character must match itself. The parser below relies
    // on the six separators here to split the text into exactly seven numbers.
    static constexpr char form[] = "dddd-dd-dd dd:dd:dd.ddd";
    // sizeof counts the closing zero byte, hence the minus one. The length check also keeps
    // form[i] inside the array during the loop.
    if (s.size() != qsizetype(sizeof(form) - 1))
        return {};
    int fields[7] = {};
    int field = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (form[i] != 'd') {
            if (c != char16_t(form[i]))
                return {};
            // Each separator closes one number and opens the next, so "2024-03-05 07:08:09.120"
            // fills fields with 2024, 3, 5, 7, 8, 9 and 120.
            ++field;
        } else if (c >= u'0' && c <= u'9') {
            fields[field] = fields[field] * 10 + (c - u'0');
        } else {
            return {};
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    // Digits in the right places can still name no day, such as 2024-02-30. The parts are checked
    // separately because a combined local time could be judged by the zone's rules as well.
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClock(date, time);
}

// Tries the readings from strict to loose: the stored form, the fixed forms, ISO, and last the
// user's settings. The first one that fits wins, so a new form must not come before one whose
// texts it would also accept with another meaning. An invalid result means that nothing matched.
QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    if (const QDateTime stored = storedFormDateTime(s); stored.isValid())
        return stored;
    // Date and time read apart: a reading inside a summer-time gap is no local time.
    struct Form
    {
        const char *date;
        char separator; // 0: a date alone
        const char *time;
    };
    // The time form has to match the whole remainder, so "HH:mm" does not swallow "07:08:09". The
    // one-letter forms at the end take unpadded input: "2024-3-5 7:8:9" fails the two-digit forms
    // and is read by "yyyy-M-d" with "H:m:s".
    static constexpr Form forms[] = { { "yyyy-MM-dd", ' ', "HH:mm:ss.zzz" }, { "yyyy-MM-dd", ' ', "HH:mm:ss" },
        { "yyyy-MM-dd", ' ', "HH:mm" }, { "yyyy-MM-dd", 'T', "HH:mm:ss.zzz" }, { "yyyy-MM-dd", 'T', "HH:mm:ss" },
        { "yyyy-MM-dd", 0, nullptr }, { "yyyy/MM/dd", ' ', "HH:mm:ss" }, { "yyyy/MM/dd", 0, nullptr },
        { "yyyy-M-d", ' ', "H:m:s" }, { "yyyy-M-d", 0, nullptr } };
    for (const Form &form : forms) {
        // For a date alone the split point is the end of the text, so left(at) below is the whole
        // of it and the time becomes midnight.
        const qsizetype at = form.separator ? s.indexOf(QLatin1Char(form.separator)) : s.size();
        if (at < 0)
            continue;
        const QDate d = QDate::fromString(s.left(at), QLatin1String(form.date));
        const QTime t = form.separator ? QTime::fromString(s.mid(at + 1), QLatin1String(form.time)) : QTime(0, 0);
        if (d.isValid() && t.isValid())
            return wallClock(d, t);
    }
    // Engine forms with a zone or more fractional digits.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    // A text with an offset is moved to the local zone: "2024-03-05T07:00:00Z" becomes 15:00 on a
    // machine at UTC+8. The fixed forms above cannot take it, as the trailing "Z" does not fit
    // their time part.
    if (dt.isValid())
        return dt.toLocalTime();
    // What a user types, in the short date form of the settings.
    if (TryStrToDateTime(s, dt, formatSettings()))
        return dt;
    return {};
}

// Reads a time alone first, then falls back to a full date-time and keeps its time part. A text
// with only a date therefore gives midnight, not a failure.
QTime parseTime(const QString &text)
{
    const QString s = text.trimmed();
    for (const char *form : { "HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:m:s" }) {
        QTime t = QTime::fromString(s, QLatin1String(form));
        if (t.isValid())
            return t;
    }
    QDateTime dt = parseDateTime(s);
    return dt.isValid() ? dt.time() : QTime();
}

// An empty string is a value here, not a null. Blank text becomes null only later, in
// convertValue(), and only for types that are not text or bytes.
bool isNullFieldValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Numbers are read in the engines' form: '.' for the point and no group separators.
const QLocale &numberLocale()
{
    // Built once, on first use. With group separators rejected, "1,234" fails to convert and is
    // not taken for 1234.
    static const QLocale locale = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// Rounds halves away from zero, as std::round does: 1.23456 with 4 decimals is scaled to 12345.6,
// rounded to 12346 and returned as 1.2346.
double roundTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

} // namespace

// The three texts go in through one arg() call, which replaces the places in a single pass, so a
// value that itself contains "%3" is not filled in again.
EFieldValueError::EFieldValueError(
    const QString &fieldName, TFieldType fieldType, const QString &value, const QString &reason)
    // The people who read it are the shop's: the system's own words, the conversion's in reason().
    : EConvertError(QStringLiteral("读数据库错误！字段 %1 的值“%2”不是有效的%3。").arg(fieldName, value, kindName(fieldType)))
    , m_fieldName(fieldName)
    , m_fieldType(fieldType)
    , m_value(value)
    , m_reason(reason)
{
}

// The index starts at -1, and as long as it stays there value() gives null.
Field::Field(DataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind)
    : m_dataSet(dataSet)
    , m_fieldName(fieldName)
    , m_dataType(dataType)
    , m_size(size)
    , m_kind(kind)
{
}

Field::~Field() = default;

// Covers the fraction types as well as the integers, so callers that want integers only, like
// AsString(), must deal with the fraction types first. Booleans do not count as numbers.
bool Field::isNumeric() const
{
    switch (m_dataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

// The early return spares listeners a layout event when nothing changed, and an inactive dataset
// is not told at all. The other layout setters follow the same pattern.
void Field::setVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->dataEvent(deLayoutChange);
}

void Field::setDisplayLabel(const QString &value)
{
    if (m_displayLabel == value)
        return;
    m_displayLabel = value;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->dataEvent(deLayoutChange);
}

int Field::DisplayWidth() const
{
    // A negative width means "not set", so setDisplayWidth(-1) brings back the default for the
    // type.
    if (m_displayWidth >= 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftString:
        return m_size > 0 ? m_size : 20;
    case ftBoolean:
        return 5;
    case ftDate:
        return 10;
    case ftTime:
        return 8;
    case ftDateTime:
        return 19;
    case ftSmallint:
        return 6;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return 11;
    case ftLargeint:
        return 15;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return 10;
    default:
        return 10;
    }
}

void Field::setDisplayWidth(int value)
{
    if (m_displayWidth == value)
        return;
    m_displayWidth = value;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->dataEvent(deLayoutChange);
}

void Field::setDisplayFormat(const QString &value)
{
    if (m_displayFormat == value)
        return;
    m_displayFormat = value;
    // A new mask changes the texts, not the arrangement of the columns, so this raises the data
    // event and not the layout event.
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->dataEvent(deDataSetChange);
}

Qt::Alignment Field::Alignment() const
{
    // The separate flag is needed because the alignment value alone does not tell whether
    // setAlignment() was called.
    if (m_alignmentSet)
        return m_alignment;
    return isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

// The reading methods all start here. A field without a dataset, a dataset without an active
// record and an index outside the record all give an invalid variant, which the getters treat as
// null; only writing without a dataset throws.
QVariant Field::value() const
{
    if (!m_dataSet)
        return {};
    const QVector<QVariant> *values = m_dataSet->activeValues();
    if (!values || m_index < 0 || m_index >= values->size())
        return {};
    return values->at(m_index);
}

void Field::setAsVariant(const QVariant &v)
{
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_fieldName));
    // The conversion runs before the dataset is called, so a value that does not convert throws
    // and leaves the record as it was. convert() is virtual, so a subclass can apply its own rule
    // here.
    m_dataSet->setFieldValue(this, convert(v));
}

QString Field::AsString() const
{
    const QVariant v = value();
    // Numbers read back as they are, whatever the edit format says.
    if (!isNullFieldValue(v) && (m_dataType == ftFloat || m_dataType == ftCurrency || m_dataType == ftBCD))
        return FloatToStr(v.toDouble());
    // Only integers are left at this point; a fraction type reaching this line would lose its
    // decimals.
    if (!isNullFieldValue(v) && isNumeric())
        return QString::number(v.toLongLong());
    return formatValue(v, false);
}

void Field::setAsString(const QString &v)
{
    // An empty text clears every type except strings.
    if (v.isEmpty() && m_dataType != ftString && m_dataType != ftMemo) {
        // For strings and memos an empty text is stored as an empty string, which is not the same
        // as null.
        Clear();
        return;
    }
    setAsVariant(v);
}

int Field::AsInteger() const
{
    const QVariant v = value();
    if (isNullFieldValue(v))
        return 0;
    // Shortcut for the canonical type of the small integer kinds, which needs no conversion.
    if (v.typeId() == QMetaType::Int)
        return v.toInt();
    if (m_dataType == ftFloat || m_dataType == ftCurrency || m_dataType == ftBCD)
        return int(std::llround(v.toDouble()));
    // Goes through the range check in convertValue(), so a large integer of 3000000000 throws
    // EConvertError here and is not cut down to 32 bits. Text fields holding a whole number are
    // read as well.
    return convertValue(ftInteger, v, m_fieldName).toInt();
}

void Field::setAsInteger(int v)
{
    setAsVariant(v);
}

qlonglong Field::AsLargeInt() const
{
    const QVariant v = value();
    if (isNullFieldValue(v))
        return 0;
    if (m_dataType == ftFloat || m_dataType == ftCurrency || m_dataType == ftBCD)
        return std::llround(v.toDouble());
    return convertValue(ftLargeint, v, m_fieldName).toLongLong();
}

void Field::setAsLargeInt(qlonglong v)
{
    setAsVariant(v);
}

double Field::AsFloat() const
{
    const QVariant v = value();
    if (isNullFieldValue(v))
        return 0.0;
    // Converts as ftFloat whatever the column type is, so reading adds no rounding of its own.
    // Text must use '.' as the decimal point.
    return convertValue(ftFloat, v, m_fieldName).toDouble();
}

void Field::setAsFloat(double v)
{
    setAsVariant(v);
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = value();
    if (isNullFieldValue(v))
        return {};
    // A text kept in a date or time column has to be caught before the switch. There toDate() or
    // toTime() would quietly give an invalid value, while convertValue() throws and shows the text
    // in its message.
    if (keepsUnreadable(m_dataType, v))
        return convertValue(ftDateTime, v, m_fieldName).toDateTime();
    switch (m_dataType) {
    case ftDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case ftTime:
        // The old date-time value of a time is on day zero (1899-12-30).
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        return convertValue(ftDateTime, v, m_fieldName).toDateTime();
    }
}

void Field::setAsDateTime(const QDateTime &v)
{
    // An invalid date-time is the caller's way to write null. Passed on as it is, it would be
    // refused by a date-time column's conversion.
    setAsVariant(v.isValid() ? QVariant(v) : QVariant());
}

bool Field::AsBoolean() const
{
    const QVariant v = value();
    if (isNullFieldValue(v))
        return false;
    // Text columns work too: "T", "yes" or "1" give true, and a word that is not on the list in
    // convertValue() throws.
    return convertValue(ftBoolean, v, m_fieldName).toBool();
}

void Field::setAsBoolean(bool v)
{
    setAsVariant(v);
}

QByteArray Field::AsBytes() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Any other type gives the UTF-8 bytes of its text; null gives an empty array.
    return v.toString().toUtf8();
}

bool Field::IsNull() const
{
    return isNullFieldValue(value());
}

void Field::Clear()
{
    setAsVariant(QVariant());
}

// The handler receives the finished text and may replace it in place. It is also called for a null
// field, with an empty text, so it can supply wording for missing values. The const_cast is there
// because the handler's signature takes a non-const field.
QString Field::DisplayText() const
{
    QString text = formatValue(value(), true);
    if (OnGetText)
        OnGetText(const_cast<Field &>(*this), text, true);
    return text;
}

QString Field::Text() const
{
    QString text = formatValue(value(), false);
    if (OnGetText)
        OnGetText(const_cast<Field &>(*this), text, false);
    return text;
}

void Field::setText(const QString &v)
{
    // A handler takes over completely: the text is not stored afterwards, so the handler has to
    // write the field itself.
    if (OnSetText) {
        OnSetText(*this, v);
        return;
    }
    setAsString(v);
}

// The old rules: the display uses DisplayFormat; the edit text uses EditFormat,
// falling back to DisplayFormat for numbers and to the default forms for dates.
QString Field::formatValue(const QVariant &v, bool display) const
{
    // Rows of their own have no text; an empty table reads like a full one.
    if (m_dataType == ftDataSet)
        return QStringLiteral("(DataSet)");
    if (isNullFieldValue(v))
        return {};
    // A kept text that reads as no date shows as the book holds it.
    if (keepsUnreadable(m_dataType, v))
        return v.toString();
    // With display mask "0.00" and edit mask "0.####", the grid uses the first and the editor the
    // second; without an edit mask both use "0.00". Dates and times below do not use this choice.
    const QString &numberFormat = (display || m_editFormat.isEmpty()) ? m_displayFormat : m_editFormat;
    switch (m_dataType) {
    case ftString:
    case ftMemo:
        return v.toString();
    case ftBlob:
        // Latin-1 maps each byte to one character, so the edit text has as many characters as the
        // blob has bytes.
        return display ? QStringLiteral("(BLOB)") : QString::fromLatin1(v.toByteArray());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        if (!numberFormat.isEmpty())
            return FormatFloat(numberFormat, double(v.toLongLong()));
        return QString::number(v.toLongLong());
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const double d = v.toDouble();
        if (!numberFormat.isEmpty())
            return FormatFloat(numberFormat, d);
        // Reached only when no mask applies. currency() is also true for a plain float field
        // flagged with setCurrency(), not just for ftCurrency.
        if (currency())
            return FloatToStrF(d, display ? ffCurrency : ffFixed, 15, formatSettings().CurrencyDecimals);
        return FloatToStr(d);
    }
    case ftBoolean: {
        const QStringList parts = (m_displayValues.isEmpty() ? QStringLiteral("True;False") : m_displayValues)
                                      .split(QLatin1Char(';'));
        // value() gives an empty text for a missing part, so DisplayValues of just "Yes" shows
        // false as blank.
        return v.toBool() ? parts.value(0) : parts.value(1);
    }
    case ftDate:
        if (display && !m_displayFormat.isEmpty())
            return FormatDateTime(m_displayFormat, v.toDate());
        return DateToStr(v.toDate());
    case ftTime: {
        // The mask formatter is given a full date-time here, so the time is placed on the same day
        // zero that AsDateTime() uses.
        const QDateTime dt(QDate(1899, 12, 30), v.toTime());
        if (display && !m_displayFormat.isEmpty())
            return FormatDateTime(m_displayFormat, dt);
        return TimeToStr(v.toTime());
    }
    case ftDateTime:
        if (display && !m_displayFormat.isEmpty())
            return FormatDateTime(m_displayFormat, v.toDateTime());
        return DateTimeToStr(v.toDateTime());
    default:
        return v.toString();
    }
}

// Being a string is the whole test; nothing is parsed. It works because a converted value in these
// columns is a QDate, QTime or QDateTime, so a string can only be one that was left unconverted.
bool Field::keepsUnreadable(TFieldType type, const QVariant &v)
{
    return (type == ftDate || type == ftTime || type == ftDateTime) && v.typeId() == QMetaType::QString;
}

// Works in steps whose order matters: null stays null, row sets are checked for shape, values
// already in canonical form return at once, blank text becomes null, and the rest is converted by
// type or refused with EConvertError. The result is either null or the type's canonical form. The
// field name plays no part in the result or the message.
QVariant Field::convertValue(TFieldType type, const QVariant &v, const QString &fieldName)
{
    Q_UNUSED(fieldName);
    if (isNullFieldValue(v))
        return {};
    if (type == ftDataSet) {
        // A list of rows, each a list of values; no rows is null.
        if (v.typeId() != QMetaType::QVariantList)
            throw EConvertError(notValid(v, "dataset"));
        const QVariantList rows = v.toList();
        // Only the shape is checked, each row being a list; the cells inside are not converted.
        for (const QVariant &row : rows) {
            if (row.typeId() != QMetaType::QVariantList)
                throw EConvertError(notValid(v, "dataset"));
        }
        return rows.isEmpty() ? QVariant() : v;
    }
    // A value already of the field's own type is kept as it is (every typed setter comes here).
    const int have = v.typeId();
    // Types missing from this shortcut still need work even when the variant type fits: smallint
    // and word have narrower ranges than int, and currency and BCD must be rounded to four
    // decimals.
    switch (type) {
    case ftString:
    case ftMemo:
        if (have == QMetaType::QString)
            return v;
        break;
    case ftInteger:
    case ftAutoInc:
        if (have == QMetaType::Int)
            return v;
        break;
    case ftLargeint:
        if (have == QMetaType::LongLong)
            return v;
        break;
    case ftFloat:
        // NaN and infinity are doubles too; they fall through to the floating point case below,
        // which refuses them.
        if (have == QMetaType::Double && std::isfinite(v.toDouble()))
            return v;
        break;
    case ftDateTime:
        if (have == QMetaType::QDateTime && v.toDateTime().isValid())
            return v;
        break;
    default:
        break;
    }
    const bool isText = have == QMetaType::QString || have == QMetaType::QByteArray;
    // Blank text in a number, boolean, date or time column means "no value". Strings, memos and
    // blobs are left out because blanks are content there.
    if (isText && type != ftString && type != ftMemo && type != ftBlob && v.toString().trimmed().isEmpty())
        return {};

    switch (type) {
    case ftString:
    case ftMemo:
        // This is the very form storedFormDateTime() reads, so a date-time written to a text
        // column comes back by the fast path. Changing one means changing the other.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.typeId() == QMetaType::Double)
            return FloatToStr(v.toDouble());
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    case ftBlob:
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        qlonglong n = 0;
        bool ok = true;
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            // The limit lies just under 2^63, about 9.22e18, so the rounding below cannot
            // overflow. NaN and infinity fail the first test.
            ok = std::isfinite(d) && std::fabs(d) < 9.2e18;
            n = ok ? std::llround(d) : 0;
            break;
        }
        case QMetaType::Bool:
            n = v.toBool() ? 1 : 0;
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            // Text must be a whole number: "12.5" and even "12.0" are refused, whereas a double of
            // 12.5 is rounded to 13.
            n = v.toString().trimmed().toLongLong(&ok);
            break;
        default:
            n = v.toLongLong(&ok);
        }
        // All integer kinds but the large one are kept as int, so that range is checked first and
        // the narrower ones after it. 40000 passes for ftWord but fails for ftSmallint.
        if (type != ftLargeint && (n < INT_MIN || n > INT_MAX))
            ok = false;
        if (type == ftSmallint && (n < -32768 || n > 32767))
            ok = false;
        if (type == ftWord && (n < 0 || n > 65535))
            ok = false;
        if (!ok)
            throw EConvertError(notValid(v, "integer"));
        if (type == ftLargeint)
            return QVariant(n);
        return QVariant(int(n));
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        bool ok = true;
        double d = 0;
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
            d = numberLocale().toDouble(v.toString().trimmed(), &ok);
        else if (v.typeId() == QMetaType::Bool)
            d = v.toBool() ? 1 : 0;
        else
            d = v.toDouble(&ok);
        // The finite test is needed besides ok, because the locale can read words such as "inf"
        // and "nan" as numbers.
        if (!ok || !std::isfinite(d))
            throw EConvertError(notValid(v, "floating point"));
        // Money is kept to the four decimals the engines store.
        if (type != ftFloat)
            d = roundTo(d, 4);
        return QVariant(d);
    }
    case ftBoolean: {
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            // Upper-casing makes the match ignore case. Text outside the two lists is refused, so
            // the text "2" throws although the number 2 counts as true below.
            const QString s = v.toString().trimmed().toUpper();
            if (s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("Y")
                || s == QLatin1String("YES") || s == QLatin1String("1"))
                return QVariant(true);
            if (s == QLatin1String("F") || s == QLatin1String("FALSE") || s == QLatin1String("N")
                || s == QLatin1String("NO") || s == QLatin1String("0"))
                return QVariant(false);
            throw EConvertError(notValid(v, "boolean"));
        }
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            throw EConvertError(notValid(v, "boolean"));
        return QVariant(n != 0);
    }
    case ftDate: {
        QDate d;
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
            d = parseDateTime(v.toString()).date();
        // A source type without a branch above, such as a number, leaves d invalid and ends here
        // too, so it is refused and not turned into some date.
        if (!d.isValid())
            throw EConvertError(notValid(v, "date"));
        return QVariant(d);
    }
    case ftTime: {
        QTime t;
        if (v.typeId() == QMetaType::QTime)
            t = v.toTime();
        else if (v.typeId() == QMetaType::QDateTime)
            t = v.toDateTime().time();
        else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
            t = parseTime(v.toString());
        if (!t.isValid())
            throw EConvertError(notValid(v, "time"));
        return QVariant(t);
    }
    // A date alone becomes midnight of that day. A bare QTime has no branch, as it lacks a day,
    // and is refused.
    case ftDateTime: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
            dt = parseDateTime(v.toString());
        if (!dt.isValid())
            throw EConvertError(notValid(v, "date and time"));
        return QVariant(dt);
    }
    // Only ftUnknown arrives here, since row sets returned earlier; its values pass through
    // unchanged.
    default:
        return v;
    }
}

// Returns -1, 0 or 1 and expects both values in canonical form, because the cases read them with
// plain variant getters and do not convert or throw.
int Field::compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive) const
{
    const bool an = isNullFieldValue(a), bn = isNullFieldValue(b);
    // Two nulls are equal; otherwise the null one comes first, so null against 5 gives -1 and 5
    // against null gives 1.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (m_dataType) {
    case ftString:
    case ftMemo: {
        const int c = QString::compare(
            a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // QString::compare() promises only the sign of its result, so it is brought down to -1, 0
        // or 1 like the other cases.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ftBoolean:
        // False sorts before true: 0 - 1 gives -1.
        return int(a.toBool()) - int(b.toBool());
    case ftDate: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ftTime: {
        const QTime x = a.toTime(), y = b.toTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ftDateTime:
        return compareWallClock(a.toDateTime(), b.toDateTime());
    default: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

QString fieldTypeName(TFieldType type)
{
    // Indexed by the enum's value, so the order must follow TFieldType exactly: ftBCD is 9 and
    // names[9] is "BCD". A type added to the enum needs its name at the same position.
    static const char *const names[] = { "Unknown", "String", "Smallint", "Integer", "Word", "Largeint",
        "Boolean", "Float", "Currency", "BCD", "Date", "Time", "DateTime", "Memo", "Blob", "AutoInc", "DataSet" };
    const int i = int(type);
    // A value beyond the table gives "?" and does not read past its end.
    return i >= 0 && i < int(sizeof(names) / sizeof(names[0])) ? QLatin1String(names[i])
                                                               : QStringLiteral("?");
}

} // namespace platform
