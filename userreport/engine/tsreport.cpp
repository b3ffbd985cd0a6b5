#include "userreport/engine/tsreport.h"

#include "platform/exception.h"
#include "platform/sheet/cellref.h"
#include "platform/sheet/f1book.h"
#include "platform/text/strutils.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/printstyleworkbook.h"
#include "userreport/definitions/repquery.h"
#include "userreport/sql/reportparameters.h"
#include "userreport/formula/formulaerror.h"
#include "userreport/formula/postfix.h"
#include "userreport/viewer/reputils.h"
#include "platform/db/dataset.h"

#include <algorithm>


namespace userreport {

namespace {

const QString TitleName = QStringLiteral("Title");
const QString MasterDataName = QStringLiteral("MasterData");
const QString SummaryName = QStringLiteral("Summary");

// A failure of the template, not of one cell.
class ETemplateError : public platform::Exception
{
public:
    using Exception::Exception;
};

// A result the sheet cannot hold; its message is the user's.
class EReportTooLarge : public platform::Exception
{
public:
    using Exception::Exception;
};

// The rows below the last one holding anything go: the designer gives every
// band two rows, and a second row left empty would double the sheet's rows.
int lastRowInUse(const platform::TF1Book &book, const TKvBand &band)
{
    const int lastCol = book.LastCol();
    for (int row = band.LastRow; row > band.FirstRow; --row) {
        for (int col = 2; col <= lastCol; ++col)
            if (!book.TextRC(row, col).isEmpty())
                return row;
    }
    return band.FirstRow;
}

// Group values of different kinds that do not compare simply differ.
bool valuesDiffer(const FormulaValue &a, const FormulaValue &b)
{
    if (a.sameAs(b))
        return false;
    try {
        return !variantEquals(a, b);
    } catch (const platform::EConvertError &) {
        return true;
    }
}

} // namespace

QString reportTooLargeText(int records, qint64 neededRows, int sheetRows)
{
    return QStringLiteral("报表共有%1条记录，至少需要%2行，超出了表格最多能容纳的%3行，无法生成。"
                          "请缩小查询范围（如较短的日期区间），或改用按单据汇总的报表。")
        .arg(records)
        .arg(neededRows)
        .arg(sheetRows);
}

TTSReport::TTSReport(TRepQuery &definition, ReportQueryRunner &runner, ReportTemplate style,
    platform::TF1Book &book, std::unique_ptr<TKvFunctionLibrary> library)
    : m_definition(definition)
    , m_runner(runner)
    , m_style(std::move(style))
    , m_book(book)
    , m_library(library ? std::move(library) : std::make_unique<TKvFunctionLibrary>())
    , m_title(bkTitle, TitleName)
    , m_masterData(bkMasterData, MasterDataName)
    , m_summary(bkSummary, SummaryName)
    , m_sheetRowLimit(platform::kMaxRow)
{
    for (int i = 0; i < definition.Fields.count(); ++i)
        m_dictionary.Aliases.SetVariable(
            QStringLiteral("Field%1").arg(i), FormulaValue(definition.Fields.item(i)->OutputName));
    m_summary.MasterBand = &m_masterData;
    m_handlers.OnGetVariable = [this](const QString &name, FormulaValue &value) { GetVariableValue(name, value); };
    m_handlers.OnGetFunction = [this](const QString &name, const FormulaArgs &args, FormulaValue &value) {
        GetFunctionValue(name, args, value);
    };
}

TTSReport::TTSReport(TRepQuery &definition, ReportQueryRunner &runner, ReportTemplate style,
    std::unique_ptr<ReportWindow> window, std::unique_ptr<TKvFunctionLibrary> library)
    : TTSReport(definition, runner, std::move(style), window->sheet(), std::move(library))
{
    m_window = std::move(window);
    m_window->setCaption(QStringLiteral("报表-") + definition.Name);
}

TTSReport::~TTSReport() = default;

bool TTSReport::Execute()
{
    return Generate() && m_window && m_window->showModal();
}

bool TTSReport::Generate()
{
    struct EndFilling
    {
        ReportWindow *window;
        ~EndFilling()
        {
            if (window)
                window->setFilling(false);
        }
    } endFilling{ m_window.get() };
    if (m_window)
        m_window->setFilling(true);
    m_failure.clear();
    m_tooLarge = false;
    // The figures belong to this generation: the next one reads the book afresh.
    struct DropFigures
    {
        FigureMemo &memo;
        ~DropFigures() { memo.clear(); }
    } dropFigures{ m_figures };
    m_figures.clear();
    bool controlsDisabled = false;
    try {
        reset();
        m_rows = m_runner.open(m_definition);
        if (!m_rows)
            throw ETemplateError(QStringLiteral("no result"));
        LoadTemplate();
        checkSheetFits();
        int row = 1;
        if (m_title.Printable)
            evaluateAndOutput(m_title, row);
        m_rows->disableControls();
        controlsDisabled = true;
        m_rows->first();
        // An empty result has no run to head or close: no group header or footer.
        const bool anyRow = !m_rows->eof();
        if (anyRow)
            StartGroups(row);
        while (!m_rows->eof()) {
            EvaluateGroups();
            HandleGroupBreak(row);
            ++m_masterData.RecordCount;
            m_masterData.AccumulateAggregates(m_handlers, this);
            evaluateAndOutput(m_masterData, row);
            for (TKvGroup &g : m_groups)
                ++g.Footer->RecordCount;
            ++m_summary.RecordCount;
            m_rows->next();
        }
        if (anyRow)
            FinishGroups(row);
        m_rows->first();
        m_rows->enableControls();
        controlsDisabled = false;
        if (m_summary.Printable)
            evaluateAndOutput(m_summary, row);
        finishSheet();
    } catch (const std::exception &e) {
        m_failure = QString::fromUtf8(e.what());
        m_tooLarge = dynamic_cast<const EReportTooLarge *>(&e) != nullptr;
        if (m_rows) {
            try {
                m_rows->first();
            } catch (const std::exception &) {
            }
            if (controlsDisabled)
                m_rows->enableControls();
        }
        m_currentBand = nullptr;
        m_registering = false;
        platform::MessageBox(m_tooLarge ? m_failure : ReportFailedText, QStringLiteral("系统信息"),
            platform::MB_ICONINFORMATION);
        return false;
    }
    m_currentBand = nullptr;
    return true;
}

void TTSReport::reset()
{
    m_dictionary.ClearBindings();
    m_boundColumns.clear();
    m_recentColumns.clear();
    m_outsideFields.clear();
    m_referenceFailure.clear();
    m_rows.reset();
    m_groups.clear();
    for (TKvBand *band : { &m_title, &m_masterData, &m_summary }) {
        band->Cells.clear();
        band->ClearAggregates();
        band->RecordCount = 0;
        band->OutputLastRow = 0;
    }
}

void TTSReport::LoadTemplate()
{
    loadPrintStyleWorkbook(m_book, m_style.workbook);
    m_book.SetSheet(1);
    const QStringList lines = splitBandLines(m_style.bandLines);
    if (lines.size() < 3)
        throw ETemplateError(QStringLiteral("band lines missing"));
    TKvBandFormat::ReadLine(m_title, lines[0]);
    TKvBandFormat::ReadLine(m_masterData, lines[1]);
    TKvBandFormat::ReadLine(m_summary, lines[2]);
    PrepareBand(m_title);
    PrepareBand(m_masterData);
    PrepareBand(m_summary);
    int n = 0;
    for (int i = 3; i < lines.size(); i += 2) {
        ++n;
        if (i + 1 >= lines.size())
            throw ETemplateError(QStringLiteral("group %1 has no footer line").arg(n));
        TKvGroup g;
        g.Header = std::make_unique<TKvBand>(bkGroupHeader, QStringLiteral("GroupHeader%1").arg(n));
        TKvBandFormat::ReadLine(*g.Header, lines[i]);
        g.Condition = g.Header->GroupCondition;
        g.ConditionProgram = CompiledFormula::fromFormula(g.Condition);
        g.ConditionProgram.bind(*this);
        g.Footer = std::make_unique<TKvBand>(bkGroupFooter, QStringLiteral("GroupFoolter%1").arg(n));
        TKvBandFormat::ReadLine(*g.Footer, lines[i + 1]);
        g.Footer->MasterBand = &m_masterData;
        m_groups.push_back(std::move(g));
        PrepareBand(*m_groups.back().Header);
        PrepareBand(*m_groups.back().Footer);
    }
    // The output sheet takes the template's column widths, read in one pass and written in another.
    const int lastCol = m_book.LastCol();
    std::vector<int> widths;
    widths.reserve(size_t(std::max(lastCol, 0)));
    for (int col = 1; col <= lastCol; ++col)
        widths.push_back(m_book.ColWidth(col));
    m_book.InsertSheets(m_book.NumSheets() + 1, 1);
    m_book.SetSheet(2);
    for (int col = 1; col <= lastCol; ++col)
        m_book.SetColWidth(col, widths[size_t(col - 1)]);
    m_book.SetSheet(1);
}

void TTSReport::PrepareBand(TKvBand &band)
{
    m_book.SetSheet(1);
    band.OutputLastRow = lastRowInUse(m_book, band);
    const int lastCol = m_book.LastCol();
    const bool registers = band.Kind == bkSummary || band.Kind == bkGroupFooter;
    for (int row = band.FirstRow; row <= band.LastRow; ++row) {
        for (int col = 2; col <= lastCol; ++col) {
            const QString text = platform::Trim(m_book.TextRC(row, col));
            if (text.size() <= 2 || !text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
                continue;
            TExcelCell cell;
            cell.Row = row;
            cell.Col = col;
            cell.Formula = text.mid(1, text.size() - 2);
            try {
                cell.Postfix = ToPostfix(cell.Formula);
            } catch (const EFormulaError &e) {
                platform::ShowMessage(e.message());
                throw;
            }
            cell.Program = CompiledFormula(cell.Postfix);
            cell.Program.bind(*this);
            band.Cells.push_back(cell);
            if (!registers)
                continue;
            // One evaluation before any row is read lets the cell's aggregates
            // register their accumulators; its value is dropped, and so is a
            // failure, which the cell shows when it is output.
            m_currentBand = &band;
            m_registering = true;
            try {
                cell.Program.evaluate(m_handlers);
            } catch (const platform::Exception &) {
            }
            m_registering = false;
            m_currentBand = nullptr;
        }
    }
}

void TTSReport::StartGroups(int &row)
{
    for (TKvGroup &g : m_groups) {
        g.CurrentValue = groupKey(g);
        g.PreviousValue = g.CurrentValue;
        outputHeader(g, row);
    }
}

void TTSReport::keepWithNext(int first, int end)
{
    m_book.SetSheet(2);
    for (int r = first; r < end; ++r)
        m_book.KeepRowWithNext(r);
    m_book.SetSheet(1);
}

void TTSReport::outputHeader(TKvGroup &group, int &row)
{
    const int first = row;
    evaluateAndOutput(*group.Header, row);
    // A header (a bill's number) is printed on the page of its first line.
    keepWithNext(first, row);
}

void TTSReport::outputFooters(int innermost, int outermost, int &row)
{
    const int first = row;
    for (int i = innermost; i >= outermost; --i)
        evaluateAndOutput(*m_groups[size_t(i)].Footer, row);
    // A footer (a bill's 小计) is printed on the page of its last line: the group's last row and
    // every footer row but the last go with the row after them.
    if (row > first)
        keepWithNext(first - 1, row - 1);
}

void TTSReport::EvaluateGroups()
{
    for (TKvGroup &g : m_groups)
        g.CurrentValue = groupKey(g);
}

// A row whose key cannot be read (a time the book holds in no form of a time)
// heads a group of its own, whose cells fail as its own cells do; the run goes on.
FormulaValue TTSReport::groupKey(TKvGroup &group)
{
    try {
        return group.ConditionProgram.evaluate(m_handlers);
    } catch (const platform::EConvertError &) {
        return FormulaValue(CellErrorText);
    } catch (const EUnknownFunction &) {
        return FormulaValue(CellErrorText);
    }
}

void TTSReport::HandleGroupBreak(int &row)
{
    int k = -1;
    for (int i = 0; i < int(m_groups.size()); ++i) {
        if (valuesDiffer(m_groups[size_t(i)].CurrentValue, m_groups[size_t(i)].PreviousValue)) {
            k = i;
            break;
        }
    }
    if (k < 0)
        return;
    // Footers show the last row of the run they close.
    m_rows->prior();
    outputFooters(int(m_groups.size()) - 1, k, row);
    for (int i = int(m_groups.size()) - 1; i >= k; --i)
        m_groups[size_t(i)].Footer->ResetAggregates();
    m_rows->next();
    for (int i = k; i < int(m_groups.size()); ++i) {
        outputHeader(m_groups[size_t(i)], row);
        m_groups[size_t(i)].PreviousValue = m_groups[size_t(i)].CurrentValue;
    }
}

void TTSReport::FinishGroups(int &row)
{
    if (!m_groups.empty())
        outputFooters(int(m_groups.size()) - 1, 0, row);
}

void TTSReport::evaluate(TKvBand &band)
{
    m_currentBand = &band;
    band.Evaluate(m_handlers);
    if (!m_referenceFailure.isEmpty())
        throw EMissingComponent(m_referenceFailure);
}

void TTSReport::evaluateAndOutput(TKvBand &band, int &row)
{
    evaluate(band);
    // Group bands may still overrun a sheet the result's count fitted.
    qint64 needed = qint64(row) - 1 + band.outputRows();
    if (needed > m_sheetRowLimit) {
        // What is still to come at the least: the other records' lines and the summary.
        needed += qint64(std::max(0, m_records - m_masterData.RecordCount)) * m_masterData.outputRows();
        if (&band != &m_summary && m_summary.Printable)
            needed += m_summary.outputRows();
        throw EReportTooLarge(reportTooLargeText(m_records, needed, m_sheetRowLimit));
    }
    band.Output(m_book, row);
}

void TTSReport::checkSheetFits()
{
    int records = m_rows->recordCount();
    if (records < 0) {
        // A cursor that cannot tell is walked once: cheap beside filling its rows.
        records = 0;
        for (m_rows->first(); !m_rows->eof(); m_rows->next())
            ++records;
        m_rows->first();
    }
    m_records = records;
    qint64 rows = m_title.outputRows() + m_summary.outputRows() + qint64(records) * m_masterData.outputRows();
    if (records > 0) {
        for (const TKvGroup &g : m_groups)
            rows += g.Header->outputRows() + g.Footer->outputRows();
    }
    if (rows > m_sheetRowLimit)
        throw EReportTooLarge(reportTooLargeText(records, rows, m_sheetRowLimit));
}

void TTSReport::finishSheet()
{
    m_book.SetSheet(1);
    const bool printGridLines = m_book.PrintGridLines();
    const bool printNoColor = m_book.PrintNoColor();
    m_book.SetSheet(2);
    m_book.SetShowGridLines(false);
    m_book.SetShowZeroValues(false);
    m_book.SetPrintGridLines(printGridLines);
    m_book.SetPrintNoColor(printNoColor);
    m_book.DeleteSheets(1, 1);
    m_book.SetSheet(1);
    m_book.DeleteRange(-1, 1, -1, 1, platform::F1ShiftCols);
    if (m_title.Printable) {
        m_book.SetSelection(m_title.FirstRow, -1, m_title.FirstRow + m_title.outputRows() - 1, -1);
        m_book.SetPrintTitlesFromSelection();
    }
    m_book.SetSelection(1, 1, 1, 1);
}

void TTSReport::GetVariableValue(const QString &name, FormulaValue &value)
{
    // Bindings only accumulate during a run: a name bound once reads its column directly.
    if (const int *column = m_recentColumns.find(name)) {
        value = GetFieldValue(*m_rows, *column);
        return;
    }
    const auto bound = m_boundColumns.constFind(name);
    if (bound != m_boundColumns.constEnd()) {
        m_recentColumns.remember(name, *bound);
        value = GetFieldValue(*m_rows, *bound);
        return;
    }
    // A name once found outside the result stays outside for the run.
    auto outside = m_outsideFields.find(name);
    if (outside == m_outsideFields.end()) {
        if (m_dictionary.FindName(name, m_rows.get())) {
            value = m_dictionary.GetValue(name);
            m_boundColumns.insert(name, m_dictionary.BoundColumn(name));
            return;
        }
        if (!name.contains(QLatin1Char('.'))) {
            value = FormulaValue();
            return;
        }
        outside = m_outsideFields.emplace(name, resolveOutsideField(name)).first;
    }
    value = outside->second.found ? outsideFieldValue(name, outside->second) : FormulaValue();
}

namespace {

// A name of the report's result: its column in the current row.
class ResultColumn final : public BoundName
{
public:
    ResultColumn(const ResultCursor &rows, int column)
        : m_rows(rows)
        , m_column(column)
    {
    }
    ResultColumn(ResultCursor &&, int) = delete;
    void read(FormulaValue &value) const override { value = GetFieldValue(m_rows, m_column); }

private:
    const ResultCursor &m_rows;
    int m_column;
};

} // namespace

std::shared_ptr<const BoundName> TTSReport::bindName(const QString &name)
{
    // Names outside the result keep their look-up per read (a closed window fails the run).
    if (!m_rows || !m_dictionary.FindName(name, m_rows.get()))
        return nullptr;
    return std::make_shared<const ResultColumn>(*m_rows, m_dictionary.BoundColumn(name));
}

std::shared_ptr<const BoundCall> TTSReport::bindCall(const QString &upperName, const FormulaPrograms &programs)
{
    return m_library->BindFunction(*this, upperName, programs);
}

TTSReport::OutsideField TTSReport::resolveOutsideField(const QString &name) const
{
    OutsideField f;
    const ResolvedField found = ResolveField(name, m_rows.get());
    if (!found.component)
        return f;
    f.found = true;
    f.component = found.component;
    platform::DataSet &ds = found.component->dataSet();
    // A dataset already closed fails the run at its first read, below.
    if (!ds.Active())
        return f;
    f.column = ds.FieldByName(found.fieldName)->Index();
    f.cursor = dataSetCursor(ds);
    return f;
}

FormulaValue TTSReport::outsideFieldValue(const QString &name, const OutsideField &field)
{
    const auto *component = qobject_cast<const DataSetComponent *>(field.component.data());
    // A window closed while the report runs takes its data with it: the run
    // fails as a whole, not just the cell.
    if (!component || !component->dataSet().Active() || !field.cursor) {
        m_referenceFailure = QStringLiteral("Missing ") + name;
        throw EMissingComponent(m_referenceFailure);
    }
    return GetFieldValue(*field.cursor, field.column);
}

void TTSReport::GetFunctionValue(const QString &name, const FormulaArgs &args, FormulaValue &value)
{
    if (!m_library->CallFunction(*this, name, args, value))
        throw EUnknownFunction(name);
}

int TTSReport::bandKind() const
{
    return m_currentBand ? m_currentBand->Kind : 0;
}

QString TTSReport::bandName() const
{
    return m_currentBand ? m_currentBand->Name : QString();
}

bool TTSReport::bandHasMaster() const
{
    return m_currentBand && m_currentBand->MasterBand;
}

void TTSReport::addAggregate(const QString &key, const FormulaValue &initial)
{
    if (m_currentBand)
        m_currentBand->AddAggregate(key, initial);
}

FormulaValue TTSReport::getAggregate(const QString &key) const
{
    return m_currentBand ? m_currentBand->GetAggregate(key) : FormulaValue::null();
}

QString TTSReport::reportName() const
{
    return m_definition.Name;
}

QString TTSReport::reportOwner() const
{
    return m_definition.Owner;
}

double TTSReport::reportDate() const
{
    return m_definition.CreateDate;
}

FormulaValue TTSReport::parameterValue(const QString &name) const
{
    const int i = m_definition.Parameters.indexOf(name);
    if (i < 0)
        return FormulaValue(QStringLiteral("参数未找到"));
    return formulaValueFromVariant(ParameterToVariant(m_definition.Parameters.item(i)));
}

} // namespace userreport
