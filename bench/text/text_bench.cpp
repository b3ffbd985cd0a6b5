#include "bench/support/benchsupport.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/floatformat.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"


using namespace platform;

namespace {

// A register message: Chinese names, digits and separators, about 1 KB.
constexpr int kParts = 25;

QString sampleText()
{
    return QString::fromUtf8("3;收款员张三;2012-03-07 14:05:09;商场POS系统;0001;").repeated(kParts);
}

// The same message in GBK, written out byte by byte (not made by the converter measured).
QByteArray sampleBytes()
{
    return QByteArray::fromHex("333bcad5bfeed4b1d5c5c8fd3b323031322d30332d30372031343a30353a30393bc9ccb3a1504f53cfb5cdb33b303030313b")
        .repeated(kParts);
}

// The comparisons stay in the timed part: a pause and resume would cost more than the
// conversion of 1 KB, and comparing the bytes costs a fraction of it.
void BM_ToGbk(benchmark::State &state)
{
    const QString text = sampleText();
    const QByteArray expected = sampleBytes();
    for (auto _ : state)
        if (!benchsupport::did(state, toGbk(text) == expected, "the text's GBK bytes are not the expected ones"))
            break;
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ToGbk)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_FromGbk(benchmark::State &state)
{
    const QByteArray bytes = sampleBytes();
    const QString expected = sampleText();
    for (auto _ : state)
        if (!benchsupport::did(state, fromGbk(bytes) == expected, "the bytes do not read as the text they encode"))
            break;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_FromGbk)->Apply(benchsupport::twoPassesWhenSmoke);

// A whole number with its thousands grouped by commas.
QString grouped(qint64 whole)
{
    QString digits = QString::number(whole);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}

void BM_FormatFloat(benchmark::State &state)
{
    const QString pattern = QStringLiteral("#,##0.00");
    qint64 pass = 0;
    for (auto _ : state) {
        // Every thousandth but a half cent (whose double lies on either side of it): the text
        // is the number rounded to the cent, made here from the integers it is built of.
        const qint64 whole = 1234567 + pass % 1000;
        qint64 thousandths = (pass * 7) % 1000;
        if (thousandths % 10 == 5)
            ++thousandths;
        ++pass;
        const double v = double(whole) + double(thousandths) / 1000;
        const qint64 cents = whole * 100 + (thousandths + 5) / 10;
        const QString expected = grouped(cents / 100) + QStringLiteral(".%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
        if (!benchsupport::did(state, FormatFloat(pattern, v) == expected, "the number was not rounded to the cent"))
            break;
    }
}
BENCHMARK(BM_FormatFloat)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_FormatAmount(benchmark::State &state)
{
    const QString pattern = QStringLiteral("%8.2f");
    int units = 0;
    for (auto _ : state) {
        // A half cent past 0.67 shows the rounding: 12.675 is "   12.68" (made here from integers).
        const QString expected = QStringLiteral("%1.68").arg(units).rightJustified(8);
        if (!benchsupport::did(state, Format(pattern, { units + 0.675 }) == expected, "the amount was not formatted to the cent"))
            break;
        units = (units + 1) % 10000;
    }
}
BENCHMARK(BM_FormatAmount)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_FormatDateTime(benchmark::State &state)
{
    const QString pattern = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    QDateTime value(QDate(2012, 3, 7), QTime(14, 5, 9));
    for (auto _ : state) {
        // Qt's own rendering of the same moment is the yardstick; each pass a later one.
        if (!benchsupport::did(state, FormatDateTime(pattern, value) == value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                "the time was not formatted"))
            break;
        value = value.addSecs(86400 * 37 + 3671);
    }
}
BENCHMARK(BM_FormatDateTime)->Apply(benchsupport::twoPassesWhenSmoke);

} // namespace

