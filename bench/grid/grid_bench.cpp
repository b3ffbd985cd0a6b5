// The flat grid over 1,000,000 rows against a QTableView over the same rows: open, Page Down
// 1,000 times, Ctrl+End, painting the view after every step. Each benchmark reports the time
// per step (`time_per_step`); their ratio is the grid's cost against Qt's own view.
//
// Typing one digit into a money cell of a grid with a sum footer (edit, post, footer
// refreshed, repaint) against the same keystroke in a QTableView with a plain delegate and a
// running sum, at 10,000 and 1,000,000 rows (`time_per_key`).

#include "bench/support/benchsupport.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "components/widgets/grid/moneytext.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <functional>
#include <QImage>
#include <QKeyEvent>
#include <QTableView>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Sends key events straight to a widget, renders it into an image and divides the measured time by
// the steps or keystrokes taken. The paging pair reads one shared dataset, which BenchModel adapts
// for the table view. The keystroke pair edits separate stores: the grid a dataset kept per row
// count, the table view a SumModel with prices made by the same rule. After the timed part of a
// pass the result is checked with the clock paused, then the cursor or the edited cell is put
// back, because the next pass relies on the same starting state.
const int Rows = benchsupport::scaled(1'000'000);
const int Pages = benchsupport::scaled(1000);
const QSize ViewSize(640, 400);

// Loads the rows straight into the buffer, as a query's fetch does.
class BenchData : public platform::MemDataSet
{
public:
    // The order matters: fields are declared first, then the dataset is created, then rows go in
    // by position in field order, and rowsLoaded() closes the load.
    explicit BenchData(int rows = Rows)
    {
        addField(QStringLiteral("ID"), platform::ftInteger);
        addField(QStringLiteral("CODE"), platform::ftString, 13);
        addField(QStringLiteral("NAME"), platform::ftString, 20);
        addField(QStringLiteral("QTY"), platform::ftFloat);
        addField(QStringLiteral("PRICE"), platform::ftCurrency);
        CreateDataSet();
        // For i = 12 the row is 13, 6900000000012, Item 12, 12.0 and 1.2. The code is two digits
        // plus eleven padded ones, which fills the 13 characters of CODE. Prices run from 0.0 to
        // 99.9 and then repeat.
        for (int i = 0; i < rows; ++i)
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

// Serves the dataset's rows to a QTableView by row number, without cursor calls of its own, so
// both views in the paging pair show the same data.
class BenchModel : public QAbstractTableModel
{
public:
    explicit BenchModel(platform::DataSet *ds)
        : m_ds(ds)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is a cell, and cells of a flat table have no children.
        return parent.isValid() ? 0 : m_ds->RecordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_ds->FieldCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Other roles get an empty value, which leaves fonts, colours and alignment to Qt's
        // defaults.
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
    // Not owned; the dataset must outlive the model.
    platform::DataSet *m_ds;
};

void press(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent() returns after the widget has handled the key, so the event can live on the stack
    // and the cost falls inside the caller's timing.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &event);
}

void paint(QWidget *w, QImage &image)
{
    // Draws at once instead of waiting for a paint event, so the painting belongs to the step that
    // caused it.
    w->render(&image);
}

// atEnd: whether Ctrl+End took the cursor to the last row (the steps were taken).
void runSteps(benchmark::State &state, QWidget *view, QWidget *keyTarget, const std::function<bool()> &atEnd)
{
    // Allocated once, outside the timed loop.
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
        if (!benchsupport::did(state, atEnd(), "the steps did not reach the last row"))
            break;
        // Without this the next pass would page down from the last row.
        press(keyTarget, Qt::Key_Home, Qt::ControlModifier);
        state.ResumeTiming();
    }
    // One pass is the first paint, the Page Downs and Ctrl+End, hence Pages + 2. With 1,000 pages
    // and 3 passes the count is 3,006; the inverted rate is the measured time divided by that.
    state.counters["time_per_step"] = benchmark::Counter(double(Pages + 2) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

void BM_FlatGridSteps(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_TableViewSteps");
    platform::DataSource source(&data());
    // The dataset is shared, so its cursor may stand anywhere when this starts.
    data().First();
    QWidget form;
    form.setObjectName(QStringLiteral("frmBench"));
    auto grid = std::make_unique<widgets::TFlatDBGrid>(&form);
    grid->setObjectName(QStringLiteral("grdBench"));
    grid->resize(ViewSize);
    grid->SetDataSource(&source);
    form.resize(ViewSize);
    form.show();
    // Lets the pending show and layout work finish before the timing starts.
    QApplication::processEvents();
    runSteps(state, grid.get(), grid.get(), [] { return data().RecNo() == data().RecordCount(); });
    // The grid has both a parent and a unique_ptr. Deleting it here takes it out of the form's
    // children, so the form does not delete it again, and the data source is still alive.
    grid.reset();
}
BENCHMARK(BM_FlatGridSteps)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(3));

void BM_TableViewSteps(benchmark::State &state)
{
    BenchModel model(&data());
    QTableView view;
    view.resize(ViewSize);
    view.setModel(&model);
    view.show();
    view.setFocus();
    // Gives the first Page Down a current cell to move from.
    view.setCurrentIndex(model.index(0, 0));
    QApplication::processEvents();
    runSteps(state, &view, &view, [&] { return view.currentIndex().row() == model.rowCount() - 1; });
}
BENCHMARK(BM_TableViewSteps)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(3));

// Keeps one dataset per row count, built on first request and reused afterwards. Edits therefore
// persist, and a benchmark must undo its own. The reference stays valid when other sizes are
// added.
BenchData &sizedData(int rows)
{
    static std::map<int, std::unique_ptr<BenchData>> sets;
    std::unique_ptr<BenchData> &set = sets[rows];
    if (!set)
        set = std::make_unique<BenchData>(rows);
    return *set;
}

void keystrokeCounter(benchmark::State &state)
{
    // One pass counts as one key, although it sends a digit and Enter: 300 passes in 0.6 s give 2
    // ms.
    state.counters["time_per_key"] = benchmark::Counter(double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

void BM_MoneyGridKeystroke(benchmark::State &state)
{
    BenchData &rows = sizedData(int(state.range(0)));
    platform::DataSource source(&rows);
    // With 10,000 rows this is record 5,000, made from i = 4999, so its price is 99.9 and a typed
    // 7 changes it.
    rows.setRecNo(int(state.range(0)) / 2);
    QWidget form;
    form.setObjectName(QStringLiteral("frmBenchMoney"));
    auto grid = std::make_unique<widgets::TTSDBMoneyGrid>(&form);
    grid->setObjectName(QStringLiteral("grdBenchMoney"));
    grid->resize(ViewSize);
    widgets::TGXColumn *price = nullptr;
    for (const char *name : { "ID", "NAME", "PRICE" }) {
        widgets::TGXColumn *c = grid->Columns().Add();
        c->setFieldName(QString::fromLatin1(name));
        if (QLatin1String(name) == QLatin1String("PRICE"))
            price = c;
    }
    grid->SetDataSource(&source);
    price->SetDisplayStyle(widgets::dsMoney);
    price->SetMoneyColCount(10);
    price->CalcType = widgets::ctSum;
    price->SetShowCalcValue(true);
    grid->SetFooterRowCount(1);
    grid->SetShowCalcRow(true);
    // Columns count from 0 in the order added above, so 2 is PRICE.
    grid->SetSelectedIndex(2);
    form.resize(ViewSize);
    form.show();
    // Keys reach the cell's editor only in the active window.
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    grid->setFocus();
    QApplication::processEvents();
    QImage image(grid->size(), QImage::Format_RGB32);
    platform::Field *field = rows.FieldByName(QStringLiteral("PRICE"));
    const int edited = rows.RecNo();
    const double original = field->AsFloat();
    // value() throws on an empty optional, so the column must already have its sum here.
    const corelink::Currency footerBefore = price->CalcValue().value();
    std::optional<corelink::Currency> footer;
    for (auto _ : state) {
        // A digit opens the money editor on the cell, Enter writes it and moves to the next
        // row, the record is posted, the footer is read and the grid repainted.
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(grid.get(), &digit);
        // The digit moves the focus to the cell's editor, and Enter has to go there. The grid is
        // the fallback when nothing has the focus.
        QWidget *editor = QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents(); // as the event loop does after a key
        rows.Post();
        footer = price->CalcValue();
        grid->render(&image);
        benchmark::DoNotOptimize(footer);
        state.PauseTiming();
        // Enter moved to the next row, and field reads the current record; without this the check
        // would look at the wrong price.
        rows.setRecNo(edited);
        // The digit changed the cell and the footer moved by as much.
        const std::optional<corelink::Currency> before = widgets::currencyFromDouble(original);
        const std::optional<corelink::Currency> typed = widgets::currencyFromDouble(field->AsFloat());
        // The optionals are tested before they are read. If the cell went from 99.9 to 7, the
        // footer must be 92.9 lower than before; an empty footer fails the comparison.
        if (!benchsupport::did(state,
                before && typed && *typed != *before
                    && footer == widgets::currencyAdd(widgets::currencySub(footerBefore, *before), *typed),
                "the typed digit did not reach the cell and its footer"))
            break;
        // Writing the old price back keeps footerBefore true for the next pass.
        rows.Edit();
        field->setAsFloat(original);
        rows.Post();
        grid->SetSelectedIndex(2);
        state.ResumeTiming();
    }
    keystrokeCounter(state);
    // price came from the grid's own columns, so it is read before the grid is deleted.
    state.counters["full_passes"] = price->calcDataLink() ? double(price->calcDataLink()->fullPasses()) : 0;
    grid.reset();
}
BENCHMARK(BM_MoneyGridKeystroke)->Arg(benchsupport::scaled(10'000))->Arg(benchsupport::scaled(1'000'000))->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::iterations(300));

// The same keystroke in Qt's own view: a plain delegate edits a cell of a model that keeps a
// running sum of the column.
class SumModel : public QAbstractTableModel
{
public:
    explicit SumModel(int rows)
        : m_values(size_t(rows))
    {
        for (int i = 0; i < rows; ++i) {
            // Raw values hold 10,000 units to one, so i = 12 gives 12,000, or 1.2, the price
            // BenchData makes for the same i.
            m_values[size_t(i)] = corelink::Currency::fromRaw(qint64(i % 1000) * 1000);
            m_sum = widgets::currencyAdd(m_sum, m_values[size_t(i)]);
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_values.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The delegate fills its editor from the edit role, so that role is answered as well as
        // the display one.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (index.column() == 2)
            return widgets::moneyValueText(m_values[size_t(index.row())]);
        return index.column() == 0 ? QVariant(index.row() + 1) : QVariant(QStringLiteral("Item %1").arg(index.row()));
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Without the editable flag the view would not open an editor on the typed digit.
        return QAbstractTableModel::flags(index) | (index.column() == 2 ? Qt::ItemIsEditable : Qt::NoItemFlags);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || index.column() != 2)
            return false;
        const std::optional<corelink::Currency> v = widgets::currencyFromDouble(value.toString().toDouble());
        if (!v)
            return false;
        corelink::Currency &slot = m_values[size_t(index.row())];
        // m_sum must equal the total of m_values. The old value is taken out before the slot is
        // overwritten, so the cost does not grow with the rows: a sum of 100 with a cell going
        // from 99.9 to 7 becomes 7.1.
        m_sum = widgets::currencyAdd(widgets::currencySub(m_sum, slot), *v);
        slot = *v;
        emit dataChanged(index, index);
        return true;
    }
    corelink::Currency sum() const { return m_sum; }
    // Puts one value back and keeps the sum in step, as setData does, but emits no dataChanged.
    void reset(int row, corelink::Currency v)
    {
        corelink::Currency &slot = m_values[size_t(row)];
        m_sum = widgets::currencyAdd(widgets::currencySub(m_sum, slot), v);
        slot = v;
    }
    corelink::Currency value(int row) const { return m_values[size_t(row)]; }

private:
    std::vector<corelink::Currency> m_values;
    corelink::Currency m_sum;
};

void BM_TableViewKeystroke(benchmark::State &state)
{
    const int count = int(state.range(0));
    SumModel model(count);
    QTableView view;
    view.resize(ViewSize);
    view.setModel(&model);
    // AnyKeyPressed lets the digit itself open the editor and be typed into it.
    view.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    view.show();
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    // The model adds and removes no rows, so this index stays valid through the passes.
    const QModelIndex cell = model.index(count / 2, 2);
    view.setCurrentIndex(cell);
    // Brings the cell into the visible part, so that its change is painted.
    view.scrollTo(cell);
    QApplication::processEvents();
    QImage image(view.size(), QImage::Format_RGB32);
    const corelink::Currency original = model.value(count / 2);
    corelink::Currency footer;
    for (auto _ : state) {
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(&view, &digit);
        QWidget *editor = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents(); // the view commits the editor's text by a queued call
        footer = model.sum();
        view.render(&image);
        benchmark::DoNotOptimize(footer);
        state.PauseTiming();
        // With 10,000 rows this is row 5,000 counted from 0, whose price starts at 0, so a 7 here
        // came from the keystroke.
        if (!benchsupport::did(state, model.value(count / 2) == corelink::Currency::fromRaw(70'000),
                "the cell does not hold the typed 7"))
            break;
        model.reset(count / 2, original);
        // Makes the edited cell current again, so the next digit opens the same one.
        view.setCurrentIndex(cell);
        state.ResumeTiming();
    }
    keystrokeCounter(state);
}
BENCHMARK(BM_TableViewKeystroke)->Arg(benchsupport::scaled(10'000))->Arg(benchsupport::scaled(1'000'000))->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::iterations(300));

} // namespace
