// One pinyin initial typed into a lookup combo over 100,000 commodities: the search walks the
// catalogue from its first record to the first name holding a character with that initial,
// the list opens and the grid is painted. The letters cycle A..Z, so the letters no name has
// (I, U, V) make the search walk the whole catalogue. The baseline types the same letter into
// a line edit with Qt's completer over the names' initials (contained match, popup shown).
// Each reports the median and the 99th percentile of one keystroke, in milliseconds.
#include "bench/support/benchsupport.h"
#include "components/widgets/pickers/lookupcombox.h"
#include "corelink/texthelpers.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/text/gbk.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

const int Commodities = benchsupport::scaled(100'000);

// Characters of the first GB2312 level, which is ordered by pinyin: the names spread over
// every initial that occurs.
QString nameFor(quint32 &seed)
{
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    QByteArray gbk;
    const int chars = 2 + int(next() % 5);
    for (int i = 0; i < chars; ++i) {
        const int position = 1601 + int(next() % (5589 - 1601));
        gbk.append(char(0xA0 + position / 100));
        gbk.append(char(0xA0 + position % 100));
    }
    return platform::fromGbk(gbk) + QStringLiteral("%1ml").arg(next() % 1000);
}

class Catalogue : public platform::MemDataSet
{
public:
    Catalogue()
    {
        addField(QStringLiteral("COMMODITYID"), platform::ftInteger);
        addField(QStringLiteral("CODE"), platform::ftString, 13);
        addField(QStringLiteral("NAME"), platform::ftString, 40);
        CreateDataSet();
        quint32 seed = 20261214;
        for (int i = 0; i < Commodities; ++i) {
            const QString name = nameFor(seed);
            names << name;
            appendRowValues({ i + 1, QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')), name });
        }
        rowsLoaded();
    }
    QStringList names;
};

Catalogue &catalogue()
{
    static Catalogue data;
    return data;
}

void reportPercentiles(benchmark::State &state, std::vector<double> &ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

void typeLetter(QWidget *w, char letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
    QApplication::sendEvent(w, &release);
}

// No name has a character with these initials.
bool letterOccurs(char letter)
{
    return letter != 'i' && letter != 'u' && letter != 'v';
}

// Types the letters a..z in turn into target, one per iteration: reset() runs untimed before
// each, refresh() after the key, inside the time; its widget is painted. A letter some name
// holds must have opened the list.
void timeKeystrokes(benchmark::State &state, QWidget *target, const std::function<void()> &reset,
    const std::function<QWidget *()> &refresh)
{
    QImage image;
    std::vector<double> samples;
    int letter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        const char c = char('a' + letter++ % 26);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        typeLetter(target, c);
        QWidget *shown = refresh();
        if (image.size() != shown->size())
            image = QImage(shown->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        shown->render(&image);
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!benchsupport::did(state, !letterOccurs(c) || shown->isVisible(), "the list did not open"))
            break;
    }
    reportPercentiles(state, samples);
}

void BM_LookupComboPinyinInitial(benchmark::State &state)
{
    Catalogue &data = catalogue();
    platform::DataSource source(&data);
    platform::MemDataSet sale;
    sale.addField(QStringLiteral("COMMODITYID"), platform::ftInteger);
    sale.CreateDataSet();
    sale.AppendRecord({ 1 });
    platform::DataSource saleSource(&sale);
    QWidget form;
    form.resize(400, 120);
    widgets::TTSDBLookupCombox combo;
    combo.setParent(&form);
    combo.SetGridDataSource(&source);
    combo.SetLookupField(QStringLiteral("COMMODITYID"));
    combo.SetDisplayField(QStringLiteral("NAME"));
    combo.SetDataSource(&saleSource);
    combo.SetDataField(QStringLiteral("COMMODITYID"));
    combo.SetKeyDownLocateFields({ QStringLiteral("NAME#") });
    form.show();
    QApplication::processEvents();
    timeKeystrokes(
        state, &combo,
        [&] {
            combo.HidePopup();
            combo.setText(QString());
            data.First();
        },
        [&]() -> QWidget * { return combo.popupGrid(); });
    combo.HidePopup();
}
BENCHMARK(BM_LookupComboPinyinInitial)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(260));

void BM_QtCompleterBaseline(benchmark::State &state)
{
    // Qt cannot match a pinyin initial: it is given each name's initials to search instead.
    static const QStringList initials = [] {
        QStringList list;
        for (const QString &name : catalogue().names)
            list << corelink::GetPYIndexChar(name);
        return list;
    }();
    QStringListModel model(initials);
    QWidget form;
    form.resize(400, 120);
    QLineEdit edit(&form);
    QCompleter completer(&model);
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setFilterMode(Qt::MatchContains);
    edit.setCompleter(&completer);
    form.show();
    edit.setFocus();
    QApplication::processEvents();
    timeKeystrokes(
        state, &edit,
        [&] {
            completer.popup()->hide();
            edit.clear();
        },
        [&]() -> QWidget * {
            completer.setCompletionPrefix(edit.text());
            completer.complete();
            return completer.popup();
        });
}
BENCHMARK(BM_QtCompleterBaseline)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(260));

} // namespace
