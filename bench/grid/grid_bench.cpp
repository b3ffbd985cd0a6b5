// The flat grid over 1,000,000 rows against a QTableView over the same rows: open, Page Down
// 1,000 times, Ctrl+End, painting the view after every step. Each benchmark reports the time
// per step (`time_per_step`); their ratio is the grid's cost against Qt's own view.
#include "components/widgets/grid/flatdbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr int Rows = 1'000'000;
constexpr int Pages = 1000;
const QSize ViewSize(640, 400);

// Loads the rows straight into the buffer, as a query's fetch does.
class BenchData : public platform::MemDataSet
{
public:
    BenchData()
    {
        addField(QStringLiteral("ID"), platform::ftInteger);
        addField(QStringLiteral("CODE"), platform::ftString, 13);
        addField(QStringLiteral("NAME"), platform::ftString, 20);
        addField(QStringLiteral("QTY"), platform::ftFloat);
        addField(QStringLiteral("PRICE"), platform::ftCurrency);
        CreateDataSet();
        for (int i = 0; i < Rows; ++i)
            appendRowValues({ i + 1, QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')),
                QStringLiteral("Item %1").arg(i), double(i % 97), (i % 1000) / 10.0 });
        rowsLoaded();
    }
};

BenchData &data()
{
    static BenchData rows;
    return rows;
}

class BenchModel : public QAbstractTableModel
{
public:
    explicit BenchModel(platform::DataSet *ds)
        : m_ds(ds)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_ds->RecordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_ds->FieldCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_ds->rowValues(index.row()).at(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? m_ds->Fields(section)->FieldName() : QVariant(section + 1);
    }

private:
    platform::DataSet *m_ds;
};

void press(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &event);
}

void paint(QWidget *w, QImage &image)
{
    w->render(&image);
}

void runSteps(benchmark::State &state, QWidget *view, QWidget *keyTarget)
{
    QImage image(view->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        paint(view, image);
        for (int i = 0; i < Pages; ++i) {
            press(keyTarget, Qt::Key_PageDown);
            paint(view, image);
        }
        press(keyTarget, Qt::Key_End, Qt::ControlModifier);
        paint(view, image);
        state.PauseTiming();
        press(keyTarget, Qt::Key_Home, Qt::ControlModifier);
        state.ResumeTiming();
    }
    state.counters["time_per_step"] = benchmark::Counter(double(Pages + 2) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

void BM_FlatGridSteps(benchmark::State &state)
{
    platform::DataSource source(&data());
    data().First();
    QWidget form;
    form.setObjectName(QStringLiteral("frmBench"));
    auto grid = std::make_unique<widgets::TFlatDBGrid>(&form);
    grid->setObjectName(QStringLiteral("grdBench"));
    grid->resize(ViewSize);
    grid->SetDataSource(&source);
    form.resize(ViewSize);
    form.show();
    QApplication::processEvents();
    runSteps(state, grid.get(), grid.get());
    grid.reset();
}
BENCHMARK(BM_FlatGridSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableViewSteps(benchmark::State &state)
{
    BenchModel model(&data());
    QTableView view;
    view.resize(ViewSize);
    view.setModel(&model);
    view.show();
    view.setFocus();
    view.setCurrentIndex(model.index(0, 0));
    QApplication::processEvents();
    runSteps(state, &view, &view);
}
BENCHMARK(BM_TableViewSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
