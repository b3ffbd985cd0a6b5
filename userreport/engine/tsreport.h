#pragma once

// The report engine: turns a report's result rows into a finished sheet. The
// template workbook's first sheet holds the bands' rows, formula cells written
// between "{" and "}"; the band lines say which rows form which band. The
// engine walks the result once, evaluates each band it outputs and copies
// the band's rows to the output sheet; at the end the template sheet and the
// label column go. It fills the sheet control it is given, or the sheet of
// the viewer window it owns, and shows no window but its failure message and
// that viewer.

#include "userreport/engine/kvband.h"
#include "userreport/engine/resultcursor.h"
#include "userreport/formula/datadictionary.h"
#include "userreport/formula/functionlibrary.h"
#include "userreport/formula/recenttexts.h"
#include "userreport/formula/reportscope.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace platform {
class TF1Book;
}

namespace userreport {

class TRepQuery;

// A report's print style: the workbook image (ReportFile) and its band lines (PRINTSTYLEFORMAT).
struct ReportTemplate
{
    QByteArray workbook;
    QString bandLines;
};

// The message of a generation that failed.
inline const QString ReportFailedText = QStringLiteral("创建报表时出错,请检查你的报表格式");

// A report whose rows the sheet cannot hold: what the user is told, before any row is filled.
// `neededRows` is what the report takes at the least (groups whose breaks are not yet known
// count once), always more than `sheetRows`.
QString reportTooLargeText(int records, qint64 neededRows, int sheetRows);

// The window an engine run fills and then shows: the report viewer.
class ReportWindow
{
public:
    virtual ~ReportWindow() = default;
    virtual platform::TF1Book &sheet() = 0;
    virtual void setCaption(const QString &caption) = 0;
    // True while the engine writes into the sheet; the window then ignores the sheet's events.
    virtual void setFilling(bool on) = 0;
    // Shows the window until the user closes it; false (logged) when it cannot be shown.
    virtual bool showModal() = 0;
};

class TTSReport : public ReportScope, private FormulaBinder
{
public:
    // Without a library the built-in functions alone are known.
    TTSReport(TRepQuery &definition, ReportQueryRunner &runner, ReportTemplate style, platform::TF1Book &book,
        std::unique_ptr<TKvFunctionLibrary> library = nullptr);
    // The engine owns the window for its whole life and captions it "报表-" + the report's name.
    TTSReport(TRepQuery &definition, ReportQueryRunner &runner, ReportTemplate style,
        std::unique_ptr<ReportWindow> window, std::unique_ptr<TKvFunctionLibrary> library = nullptr);
    ~TTSReport() override;

    // True when the sheet was built; false after the failure message. Each call
    // starts afresh from the template and a newly opened result. Ends the
    // window's filling either way.
    bool Generate();
    // Generate, then show the window when that succeeded. True when the report was shown.
    bool Execute();
    ReportWindow *window() const { return m_window.get(); }
    // What made the last generation fail (for the log).
    const QString &failure() const { return m_failure; }
    // The last generation was refused because the sheet cannot hold the result; failure() says so.
    bool refusedAsTooLarge() const { return m_tooLarge; }
    // The sheet's rows (its format's limit); lowered by tests to show a report too large for it.
    void setSheetRowLimit(int rows) { m_sheetRowLimit = rows; }

    TKvFunctionLibrary &Library() { return *m_library; }
    TKvDataDictionary &Dictionary() { return m_dictionary; }

    // The formula handlers.
    void GetVariableValue(const QString &name, FormulaValue &value);
    void GetFunctionValue(const QString &name, const FormulaArgs &args, FormulaValue &value);

    // ReportScope.
    const TKvEvalHandlers &handlers() const override { return m_handlers; }
    bool registeringAggregates() const override { return m_registering; }
    int bandKind() const override;
    QString bandName() const override;
    bool bandHasMaster() const override;
    void addAggregate(const QString &key, const FormulaValue &initial) override;
    FormulaValue getAggregate(const QString &key) const override;
    QString reportName() const override;
    QString reportOwner() const override;
    double reportDate() const override;
    FormulaValue parameterValue(const QString &name) const override;
    FigureMemo *figureMemo() override { return &m_figures; }

private:
    // FormulaBinder: the result's columns and the library's functions, once a generation.
    std::shared_ptr<const BoundName> bindName(const QString &name) override;
    std::shared_ptr<const BoundCall> bindCall(const QString &upperName, const FormulaPrograms &programs) override;

    void reset();
    void LoadTemplate();
    void PrepareBand(TKvBand &band);
    void StartGroups(int &row);
    void outputHeader(TKvGroup &group, int &row);
    // Footers of groups innermost down to outermost, kept on the page of the group's last line.
    void outputFooters(int innermost, int outermost, int &row);
    // Rows first .. end - 1 of the output sheet go on the page of the row after them.
    void keepWithNext(int first, int end);
    void EvaluateGroups();
    FormulaValue groupKey(TKvGroup &group);
    void HandleGroupBreak(int &row);
    void FinishGroups(int &row);
    void evaluate(TKvBand &band);
    void evaluateAndOutput(TKvBand &band, int &row);
    // Refuses a result whose bands cannot fit the sheet, before anything is filled.
    void checkSheetFits();
    void finishSheet();

    // Dotted names the report's result does not hold, resolved once a
    // generation: the dataset of another window and the column, or nothing.
    struct OutsideField
    {
        bool found = false;
        QPointer<const QObject> component; // a DataSetComponent
        std::unique_ptr<ResultCursor> cursor;
        int column = -1;
    };
    OutsideField resolveOutsideField(const QString &name) const;
    FormulaValue outsideFieldValue(const QString &name, const OutsideField &field);

    TRepQuery &m_definition;
    ReportQueryRunner &m_runner;
    ReportTemplate m_style;
    std::unique_ptr<ReportWindow> m_window;
    platform::TF1Book &m_book;
    std::map<QString, OutsideField> m_outsideFields;
    QHash<QString, int> m_boundColumns; // name as written -> column of m_rows
    RecentTexts<int> m_recentColumns;   // the same, found by the cells' own name texts
    QString m_referenceFailure;
    std::unique_ptr<TKvFunctionLibrary> m_library;
    TKvDataDictionary m_dictionary;
    std::unique_ptr<ResultCursor> m_rows;
    TKvBand m_title;
    TKvBand m_masterData;
    TKvBand m_summary;
    std::vector<TKvGroup> m_groups;

    TKvEvalHandlers m_handlers;
    FigureMemo m_figures; // one generation's business figures
    TKvBand *m_currentBand = nullptr;
    bool m_registering = false;
    QString m_failure;
    int m_sheetRowLimit;
    bool m_tooLarge = false;
    int m_records = 0; // the result's, counted before the fill
};

} // namespace userreport
