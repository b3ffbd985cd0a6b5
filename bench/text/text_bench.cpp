#include "bench/support/benchsupport.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/floatformat.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"

#include <cmath>

using namespace platform;

namespace {

// A register message: Chinese names, digits and separators, about 1 KB.
QString sampleText()
{
    QString s;
    while (s.size() < 1024)
        s += QString::fromUtf8("3;收款员张三;2012-03-07 14:05:09;商场POS系统;0001;");
    return s;
}

void BM_ToGbk(benchmark::State &state)
{
    const QString text = sampleText();
    for (auto _ : state)
        if (!benchsupport::did(state, toGbk(text).size() > text.size(), "the text was not converted"))
            break;
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ToGbk);

void BM_FromGbk(benchmark::State &state)
{
    const QByteArray bytes = toGbk(sampleText());
    for (auto _ : state)
        if (!benchsupport::did(state, fromGbk(bytes).size() > bytes.size() / 2, "the bytes were not converted"))
            break;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_FromGbk);

void BM_FormatFloat(benchmark::State &state)
{
    const QString pattern = QStringLiteral("#,##0.00");
    double v = 1234567.891;
    for (auto _ : state) {
        // The very number formatted, to the cent, with its thousands grouped.
        QString text = FormatFloat(pattern, v);
        const bool grouped = text.size() >= 7 && text.at(text.size() - 7) == u',';
        if (!benchsupport::did(state, grouped && std::abs(text.remove(u',').toDouble() - v) < 0.006, "the number was not formatted"))
            break;
        v += 0.01;
    }
}
BENCHMARK(BM_FormatFloat);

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
BENCHMARK(BM_FormatAmount);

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
BENCHMARK(BM_FormatDateTime);

} // namespace

