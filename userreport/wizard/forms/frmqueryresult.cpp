/*
 * Runs a report definition and shows its rows in a read-only grid, with commands that work on the
 * result. start only arms the run; the first show event goes through btnRefreshClick, which asks
 * for parameter values if there are parameters, and RunQuery then fills titles, widths and button
 * states. Parameter input, saving and the SQL text have default hooks, while preview and design do
 * nothing until a hook is set. Leaving goes through closeEvent, where m_resultCode, m_saved and
 * the wizard mode decide whether the user is asked to save.
 */
#include "userreport/wizard/forms/frmqueryresult.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/repquery.h"
#include "userreport/wizard/forms/frminputparam.h"
#include "userreport/wizard/forms/frmshowsql.h"
#include "userreport/wizard/queryresultrun.h"
#include "userreport/wizard/savedreport.h"
#include "userreport/viewer/modalrun.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace userreport {

namespace {

// A text column of unbounded size would take the whole window; it starts this wide.
constexpr int MaxTextColumnWidth = 200;
// Rows looked at for a text column's width; enough for a first screen.
constexpr int RowsMeasured = 200;

// Wide enough for the title and the longest of the first rows, within the cap.
int textColumnWidth(platform::DataSet &rows, int column, const QString &title, const QFontMetrics &fm)
{
    // One digit's width is added on each side. With a pad of 7, a widest text of 80 gives 94,
    // while 195 gives 209 and is cut to 200.
    const int pad = fm.horizontalAdvance(QLatin1Char('0'));
    int widest = fm.horizontalAdvance(title);
    // The scan moves the data set's own cursor. Controls stay disabled until the old position is
    // back, so the grid does not follow the scan.
    rows.DisableControls();
    const int at = rows.RecNo();
    int seen = 0;
    // Stops early once the cap is reached, since longer texts could no longer change the result.
    for (rows.First(); !rows.Eof() && seen < RowsMeasured && widest < MaxTextColumnWidth; rows.Next(), ++seen)
        widest = std::max(widest, fm.horizontalAdvance(rows.Fields(column)->AsString()));
    // With no record number above 0 there is no position to go back to.
    if (at > 0)
        rows.setRecNo(at);
    rows.EnableControls();
    return std::min(widest + 2 * pad, MaxTextColumnWidth);
}

} // namespace

// The query is held by reference and must outlive the window. m_source is built on the rows of
// m_run, so m_run has to stay declared before it.
TfrmQueryResult::TfrmQueryResult(ReportSql &sql, TRepQuery &query, QWidget *parent)
    : QDialog(parent)
    , m_query(query)
    , m_run(std::make_unique<QueryResultRun>(sql, query))
    , m_inputs(std::make_unique<ParameterInputs>())
    , m_source(std::make_unique<platform::DataSource>(&m_run->rows()))
    , m_report(std::make_unique<SavedReport>())
{
    setObjectName(QStringLiteral("frmQueryResult"));
    setWindowTitle(QStringLiteral("新增报表-查询结果"));
    resize(720, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TSDBMoneyGrid1 = new widgets::TFlatDBGrid(this);
    TSDBMoneyGrid1->setObjectName(QStringLiteral("TSDBMoneyGrid1"));
    TSDBMoneyGrid1->setReadOnly(true);
    TSDBMoneyGrid1->SetOptions(TSDBMoneyGrid1->Options() & ~widgets::dgEditing);
    TSDBMoneyGrid1->setDataSource(m_source.get());
    layout->addWidget(TSDBMoneyGrid1, 1);

    auto *panel = new QFrame(this);
    panel->setFixedHeight(49);
    panel->setFrameShape(QFrame::NoFrame);
    auto *buttons = new QHBoxLayout(panel);
    // The button joins the layout as it is created, so the order of the calls below is the order
    // on screen.
    auto button = [&](const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), panel);
        buttons->addWidget(b);
        return b;
    };
    btnPrior = button("上一步(&P)");
    btnRefresh = button("刷新数据");
    btnSave = button("保存方案");
    btnTsReportPreview = button("预览报表");
    btnDesign = button("报表设计");
    btnSQL = button("SQL");
    // A diagnostic command, placed but not shown.
    btnSQL->setVisible(false);
    buttons->addStretch();
    btnClose = button("关闭(&C)");
    layout->addWidget(panel);

    connect(btnPrior, &QPushButton::clicked, this, [this] { btnPriorClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnSQL, &QPushButton::clicked, this, [this] { btnSQLClick(); });
    // The code is cleared before closing, so an unsaved wizard report still brings up the question
    // in mayClose.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        m_resultCode = 0;
        close();
    });
    connect(btnTsReportPreview, &QPushButton::clicked, this, [this] { btnTsReportPreviewClick(); });
    connect(btnDesign, &QPushButton::clicked, this, [this] { btnDesignClick(); });

    askParameters = [this](ParameterInputs &inputs, const TRepQuery &q) {
        TfrmInputParam dialog(inputs, this);
        return dialog.Execute(q) == QDialog::Accepted;
    };
    // Only a refusal is explained to the user. An outcome that is neither Saved nor Refused
    // returns false without a message.
    saveScheme = [this](TRepQuery &q) {
        QString message;
        const SavedReport::Outcome outcome = m_report->save(q, message);
        if (outcome == SavedReport::Outcome::Refused)
            platform::MessageBox(message, QStringLiteral("系统信息"), platform::MB_ICONWARNING | platform::MB_OK);
        return outcome == SavedReport::Outcome::Saved;
    };
    showSql = [this](const QString &text) {
        TfrmShowSql dialog(text, this);
        runModal(dialog);
    };
}

TfrmQueryResult::~TfrmQueryResult()
{
    // The grid is a child widget, deleted by the base class after the members are gone. It must
    // let go of m_source while that still exists.
    TSDBMoneyGrid1->setDataSource(nullptr);
}

void TfrmQueryResult::setReport(const SavedReport &report)
{
    *m_report = report;
}

void TfrmQueryResult::start(bool wizardMode)
{
    // Resets what an earlier showing left behind, so the same window can be executed again.
    m_resultCode = 0;
    m_wizardMode = wizardMode;
    m_saved = false;
    setWindowTitle(m_query.Name + QStringLiteral("-查询结果"));
    btnPrior->setEnabled(wizardMode);
    setRunButtons(false);
    // The run waits for the show event, so a parameter dialog or an error message appears over a
    // visible window.
    m_runOnActivate = true;
}

int TfrmQueryResult::Execute(bool wizardMode)
{
    start(wizardMode);
    runModal(*this);
    return m_resultCode;
}

void TfrmQueryResult::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_runOnActivate) {
        // Cleared before the run, which may open dialogs; a later show event then does not run the
        // query again.
        m_runOnActivate = false;
        btnRefreshClick();
    }
}

void TfrmQueryResult::btnRefreshClick()
{
    // A refresh made before the first show takes the place of the armed run.
    m_runOnActivate = false;
    if (!m_query.Parameters.isEmpty()) {
        // A cancel keeps the rows and button states of the last run; on the first run the result
        // buttons stay disabled. A missing hook counts as a cancel, so a query with parameters
        // does not run without values.
        if (!askParameters || !askParameters(*m_inputs, m_query))
            return;
        m_inputs->apply(m_query);
    }
    RunQuery();
}

void TfrmQueryResult::setRunButtons(bool ok)
{
    // Saving belongs to the wizard, so a good run alone does not enable it.
    btnSave->setEnabled(ok && m_wizardMode);
    btnTsReportPreview->setEnabled(ok);
    btnDesign->setEnabled(ok);
}

void TfrmQueryResult::RunQuery()
{
    QString message;
    const bool ok = m_run->run(message);
    if (ok) {
        widgets::TGXDBGridColumns &cols = TSDBMoneyGrid1->Columns();
        const auto columns = m_run->columns();
        // The loop stops at the shorter of the two column lists.
        for (int i = 0; i < int(columns.size()) && i < cols.Count(); ++i) {
            cols[i]->Title()->SetCaption(columns[size_t(i)].title);
            cols[i]->Title()->setAlignment(widgets::taCenter);
            // A width from the run is used as it is; zero or less means the width is measured from
            // the title and the first rows.
            if (columns[size_t(i)].width > 0)
                cols[i]->SetWidth(columns[size_t(i)].width);
            else
                cols[i]->SetWidth(textColumnWidth(m_run->rows(), i, columns[size_t(i)].title,
                    QFontMetrics(TSDBMoneyGrid1->font())));
        }
    }
    // Set before the message, so the buttons already fit the failed run while the box is open.
    setRunButtons(ok);
    if (!ok)
        platform::MessageBox(message, QStringLiteral("系统信息"), platform::MB_ICONWARNING | platform::MB_OK);
}

void TfrmQueryResult::btnPriorClick()
{
    // Set before close: a code other than 0 lets mayClose pass without asking, so stepping back
    // does not bring up the save question.
    m_resultCode = m_run->priorStep();
    close();
}

void TfrmQueryResult::btnSaveClick()
{
    if (saveScheme && saveScheme(m_query)) {
        // Saving may have given the definition a name, so the title is built again.
        setWindowTitle(m_query.Name + QStringLiteral("-查询结果"));
        m_saved = true;
    }
}

namespace {

// Shows a command's refusal; true when there was one.
bool refused(const QString &refusal)
{
    if (refusal.isEmpty())
        return false;
    platform::MessageBox(refusal, QStringLiteral("系统信息"), platform::MB_ICONINFORMATION);
    return true;
}

// A failure of the engine or the designer is shown; the window stays as it was.
template<typename F>
void shownOnFailure(F &&command)
{
    // Only platform::Exception is handled here; other exception types pass through to the caller.
    try {
        command();
    } catch (const platform::Exception &e) {
        platform::MessageBox(e.message(), QStringLiteral("系统信息"), platform::MB_ICONWARNING | platform::MB_OK);
    }
}

} // namespace

void TfrmQueryResult::btnTsReportPreviewClick()
{
    // The refusal comes first, so the hook is called only for a scheme that passed the check.
    if (refused(m_report->previewRefusal(m_query)))
        return;
    if (previewReport)
        shownOnFailure([this] { previewReport(m_query, *m_run); });
}

void TfrmQueryResult::btnDesignClick()
{
    if (refused(m_report->designRefusal(m_query)))
        return;
    if (designReport)
        shownOnFailure([this] { designReport(m_query, *m_report); });
}

void TfrmQueryResult::btnSQLClick()
{
    if (showSql)
        showSql(m_run->statementText());
}

bool TfrmQueryResult::mayClose()
{
    // The question is asked only in the wizard, for a scheme not saved since start, and not when
    // stepping back.
    if (!m_wizardMode || m_saved || m_resultCode != 0)
        return true;
    switch (platform::MessageBox(QStringLiteral("你确认是否保存报表查询方案?"), QStringLiteral("请确认"),
        platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
    case platform::IDYES:
        // A failed or cancelled save returns false and keeps the window open, so the scheme is not
        // lost.
        return saveScheme && saveScheme(m_query);
    case platform::IDNO:
        return true;
    // Cancel, or any answer other than yes and no, keeps the window open.
    default:
        return false;
    }
}

// The base version is not called, because QDialog's closeEvent calls reject, and reject here calls
// close.
void TfrmQueryResult::closeEvent(QCloseEvent *event)
{
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

void TfrmQueryResult::reject()
{
    // Esc and the close button both ask first.
    m_resultCode = 0;
    close();
}

} // namespace userreport
