// Filling a 100,000 x 10 sheet cell by cell, painting the visible window of small and large
// sheets (the paint must not grow with the sheet), and saving to our format and to .xlsx.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <string>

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
