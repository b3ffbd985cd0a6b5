// Filling a 100,000 x 10 sheet cell by cell, painting the visible window of small and large
// sheets (the paint must not grow with the sheet), and saving to our format and to .xlsx.
#include <QApplication>
#include <QImage>
#include <QPainter>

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

void BM_FillCellByCell(benchmark::State &state)
{
    for (auto _ : state) {
        TF1Book b;
        fill(b, int(state.range(0)));
        if (!benchsupport::did(state, b.LastRow() == state.range(0), "the sheet was not filled"))
            break;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kCols);
}
BENCHMARK(BM_FillCellByCell)->Arg(benchsupport::scaled(100000))->Unit(benchmark::kMillisecond);

// The report engine fills the sheet of a window that already exists.
void BM_FillShownSheet(benchmark::State &state)
{
    for (auto _ : state) {
        TF1Book b;
        TF1BookView view(&b);
        view.resize(800, 600);
        fill(b, int(state.range(0)));
        if (!benchsupport::did(state, b.LastRow() == state.range(0), "the sheet was not filled"))
            break;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kCols);
}
BENCHMARK(BM_FillShownSheet)->Arg(benchsupport::scaled(100000))->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_PaintVisibleWindow)->Arg(benchsupport::scaled(1000))->Arg(benchsupport::scaled(100000))->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state)
{
    TF1Book b;
    fill(b, 100000);
    const int type = int(state.range(0));
    for (auto _ : state)
        if (!benchsupport::did(state, b.SaveToBytes(type).size() > 100000, "the book was not saved"))
            break;
}
BENCHMARK(BM_Save)->Arg(F1FileFormulaOne5)->Arg(F1FileExcel)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(2));

} // namespace
