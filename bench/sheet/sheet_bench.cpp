// Filling a 100,000 x 10 sheet cell by cell, painting the visible window of small and large
// sheets (the paint must not grow with the sheet), and saving to our format and to .xlsx.
#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench/support/benchsupport.h"
#include "platform/sheet/f1book.h"
#include "platform/sheet/sheetview.h"

using namespace platform;

namespace {

constexpr int kCols = 10;

void fill(TF1Book &b, int rows)
{
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            if (c == 1)
                b.SetEntryRC(r, c, QStringLiteral("商品%1").arg(r));
            else
                b.SetNumberRC(r, c, r * 0.5 + c);
        }
}

// Where the book's sheet differs from what fill wrote, every cell (the numbers are exact in
// binary); empty when it is the same.
std::string sheetDiffers(const TF1Book &b, int rows)
{
    if (b.LastRow() != rows || b.LastCol() != kCols)
        return "the sheet holds " + std::to_string(b.LastRow()) + " rows and " + std::to_string(b.LastCol()) + " columns";
    for (int r = 1; r <= rows; ++r) {
        if (b.TextRC(r, 1) != QStringLiteral("商品%1").arg(r))
            return "row " + std::to_string(r) + " shows " + b.TextRC(r, 1).toStdString();
        for (int c = 2; c <= kCols; ++c)
            if (b.NumberRC(r, c) != r * 0.5 + c)
                return "cell " + std::to_string(r) + "," + std::to_string(c) + " holds " + std::to_string(b.NumberRC(r, c));
    }
    return {};
}

bool filled(benchmark::State &state, const TF1Book &b, int rows)
{
    state.PauseTiming();
    const std::string wrong = sheetDiffers(b, rows);
    state.ResumeTiming();
    return benchsupport::did(state, wrong.empty(), wrong.c_str());
}

void BM_FillCellByCell(benchmark::State &state)
{
    for (auto _ : state) {
        TF1Book b;
        fill(b, int(state.range(0)));
        if (!filled(state, b, int(state.range(0))))
            break;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kCols);
}
BENCHMARK(BM_FillCellByCell)->Arg(benchsupport::scaled(100000))->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

// The report engine fills the sheet of a window that already exists.
void BM_FillShownSheet(benchmark::State &state)
{
    for (auto _ : state) {
        TF1Book b;
        TF1BookView view(&b);
        view.resize(800, 600);
        fill(b, int(state.range(0)));
        if (!filled(state, b, int(state.range(0))))
            break;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kCols);
}
BENCHMARK(BM_FillShownSheet)->Arg(benchsupport::scaled(100000))->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

// A paint device that keeps the texts painted on it, each where it was drawn; draws nothing.
class TextRecorder : public QPaintDevice
{
public:
    struct Drawn
    {
        QString text;
        QPointF at; // the baseline's start, in device units
        double width;
    };

    explicit TextRecorder(const QImage &like) : m_like(like.size(), like.format()) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const std::vector<Drawn> &drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_like.width();
        case PdmHeight:
            return m_like.height();
        case PdmWidthMM:
            return m_like.widthMM();
        case PdmHeightMM:
            return m_like.heightMM();
        case PdmDepth:
            return m_like.depth();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_like.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_like.logicalDpiY();
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            drawn.push_back({ item.text(), m_transform.map(at), item.width() * m_transform.m11() });
        }
        Type type() const override { return QPaintEngine::User; }

        std::vector<Drawn> drawn;

    private:
        QTransform m_transform;
    };

    QImage m_like;
    mutable Engine m_engine;
};

// Cell (r, c) as fill() writes it and the window shows it: the name, the selected block
// (columns 2 to 5) as "#,##0.00", the rest in general format. Made from integers.
QString shownCell(int r, int c)
{
    if (c == 1)
        return QStringLiteral("商品%1").arg(r);
    const qint64 halves = qint64(r) + 2 * c; // the value in halves
    if (c > 5)
        return halves % 2 == 0 ? QString::number(halves / 2) : QStringLiteral("%1.5").arg(halves / 2);
    QString whole = QString::number(halves / 2);
    for (int at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return whole + (halves % 2 == 0 ? QStringLiteral(".00") : QStringLiteral(".50"));
}

// Where the texts painted in the window differ from the cells of rows `top` on as fill()
// and the formats make them: each row's texts, left to right, are its cells, for as many rows
// as the window shows (at least `rows`); the headings aside. Empty when they agree.
QString paintedTextsDiffer(const std::vector<TextRecorder::Drawn> &drawn, int top, int rows)
{
    // Runs of one text (a font change splits it) are joined again.
    std::map<double, std::vector<TextRecorder::Drawn>> lines; // by baseline
    for (const TextRecorder::Drawn &d : drawn)
        lines[std::round(d.at.y() * 100) / 100].push_back(d);
    // The names in the first column start the cells: what is left of them is a row heading,
    // a line with a single capital and nothing else a column heading.
    double firstColumn = 1e9;
    for (const TextRecorder::Drawn &d : drawn)
        if (d.text.startsWith(QStringLiteral("商品")))
            firstColumn = std::min(firstColumn, d.at.x());
    int row = top;
    for (auto &[y, texts] : lines) {
        std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.at.x() < b.at.x(); });
        QStringList cells;
        double end = -1e9;
        for (const TextRecorder::Drawn &d : texts) {
            if (d.at.x() < firstColumn - 0.5)
                continue;
            if (!cells.isEmpty() && std::abs(d.at.x() - end) < 0.5)
                cells.last() += d.text;
            else
                cells.append(d.text);
            end = d.at.x() + d.width;
        }
        const QRegularExpression letter(QStringLiteral("^[A-Z]$"));
        if (std::all_of(cells.cbegin(), cells.cend(), [&](const QString &cell) { return letter.match(cell).hasMatch(); }))
            continue;
        QStringList want;
        for (int c = 1; c <= kCols; ++c)
            want.append(shownCell(row, c));
        if (cells != want)
            return QStringLiteral("row %1 painted [%2], not [%3]").arg(row).arg(cells.join(u'|'), want.join(u'|'));
        ++row;
    }
    return row - top >= rows ? QString() : QStringLiteral("%1 rows painted, not %2 or more").arg(row - top).arg(rows);
}

void BM_PaintVisibleWindow(benchmark::State &state)
{
    TF1Book b;
    fill(b, int(state.range(0)));
    b.SetSelection(2, 2, int(state.range(0)), 5);
    b.SetNumberFormat("#,##0.00;[Red]-#,##0.00");
    TF1BookView view(&b);
    view.resize(1024, 768);
    // Look at the middle of the sheet.
    b.sheet().topRow = int(state.range(0)) / 2;
    QImage image(1024, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        view.paintSheet(p, image.size());
    }
    // What the painter drew: every cell of the rows the window holds, as the sheet shows it.
    TextRecorder recorder(image);
    {
        QPainter p(&recorder);
        view.paintSheet(p, image.size());
    }
    const QString wrong = paintedTextsDiffer(recorder.drawn(), b.sheet().topRow, 30);
    if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
        return;
    // The window's cells were painted: blanking them changes the picture.
    const int top = b.sheet().topRow;
    for (int r = top; r < top + 100; ++r)
        for (int c = 1; c <= kCols; ++c)
            b.SetEntryRC(r, c, QString());
    QImage blank(image.size(), image.format());
    {
        QPainter p(&blank);
        view.paintSheet(p, blank.size());
    }
    benchsupport::did(state, image != blank, "the sheet's cells were not painted");
}
BENCHMARK(BM_PaintVisibleWindow)->Arg(benchsupport::scaled(1000))->Arg(benchsupport::scaled(100000))->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
void BM_Save(benchmark::State &state)
{
    TF1Book b;
    const int rows = benchsupport::scaled(100000);
    fill(b, rows);
    const int type = int(state.range(0));
    for (auto _ : state) {
        const QByteArray saved = b.SaveToBytes(type);
        // The file read back holds every cell.
        state.PauseTiming();
        TF1Book read;
        read.LoadFromBytes(saved, type);
        const std::string wrong = sheetDiffers(read, rows);
        state.ResumeTiming();
        if (!benchsupport::did(state, wrong.empty(), ("read back: " + wrong).c_str()))
            break;
    }
}
BENCHMARK(BM_Save)->Arg(F1FileFormulaOne5)->Arg(F1FileExcel)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(2));

} // namespace
