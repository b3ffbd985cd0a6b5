#pragma once

// TVantrelReportStyle: the print engine. It holds a layout loaded from a .rpt
// file, lays the records of a detail (and optionally a master) dataset out
// over the layout's bands into pages, and prints them. A print job keeps its
// page files in its own temporary directory, deleted when the job ends.

#include "components/report/calculator.h"
#include "components/report/detailrows.h"
#include "components/report/layoutfile.h"
#include "corelink/exactsum.h"

#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTemporaryDir;

namespace platform {
class DataSet;
class DataSource;
}

namespace report {

struct TReportField
{
    QString FieldName;
    QString DisplayText;
    bool ValueOrText = false;
};

struct TReportVar
{
    QString VarName;
    QString DisplayText;
};

class TVantrelReportStyle
{
public:
    enum class PrintStatus { Printed, NoPrinter, Cancelled };

    TVantrelReportStyle();
    ~TVantrelReportStyle();
    TVantrelReportStyle(const TVantrelReportStyle &) = delete;
    TVantrelReportStyle &operator=(const TVantrelReportStyle &) = delete;

    // Published properties.
    std::function<void(TVantrelReportStyle &)> SetCellProperty;
    QString PrintTitle;
    QString ReportTitle;
    QList<TReportVar> ReportVarS;
    QList<TReportField> ReportFields;
    bool AutoGroup = false;
    bool EnableEdit = false;
    // The link of a master record to its detail rows, for master grouping: key fields as
    // "DETAILFIELD=MASTERFIELD;..." (a name alone where both datasets call the field alike).
    QString MasterFields;

    platform::DataSource *GetDataSource() const { return m_dataSource; }
    void SetDataSource(platform::DataSource *source) { m_dataSource = source; }
    platform::DataSource *GetMasterSource() const { return m_masterSource; }
    void SetMasterSource(platform::DataSource *source) { m_masterSource = source; }

    // Messages meant for the person at the machine. By default a box when a
    // display is there, the log otherwise; tests record them.
    std::function<void(const QString &text, const QString &caption)> OnMessage;
    // Asked for the page range of a job of more than one page; false cancels.
    // By default the print dialog when a display is there, all pages otherwise.
    std::function<bool(int lastPage, int &fromPage, int &toPage)> ChoosePages;

    // Layout file.
    const QString &ReportFile() const { return m_reportFile; }
    // Loads the file when the name is set and the file exists; otherwise, and
    // when the file is damaged, the layout already loaded stays.
    void SetRptFileName(const QString &fileName);
    void loadfile(const QString &fileName);
    // Reads ReportFile; raises ELayoutFileError and keeps the old layout on failure.
    void LoadRptFile();
    void setLayout(ReportLayout layout);
    const ReportLayout &layout() const { return m_layout; }

    // Datasets by name ("D" detail, "M" master); binding none removes the name.
    void SetDataset(const QString &name, platform::DataSet *dataSet);
    platform::DataSet *DatasetByName(const QString &name) const;
    static QString GetFieldName(const QString &text);

    // A variable's value with what it is, as its cells draw it: a code or a name is a Text, an
    // amount or a date a Figure; Typed leaves it to how the value looks.
    void SetVarValue(const QString &name, const QString &value, CellTextKind kind = CellTextKind::Typed);
    QString GetVarValue(const QString &name) const;
    CellTextKind GetVarKind(const QString &name) const;

    void UpdateLines();
    void UpdatePrintLines();
    void DeleteLine(int index);

    // Lays the data out into page files of the current job.
    void PreparePrint(bool billMode);

    // Prints on the default printer; PDF output when a PDF file is named.
    PrintStatus Print();
    PrintStatus PrintBill();
    // Prints the pages already prepared (the preview's "全打"); the page files stay.
    PrintStatus printPrepared();
    // Prepares the pages and shows them in the preview; false, with a message,
    // where there is no display to show it on.
    bool PrintTsReportPreview(bool previewMode);
    // Printing runs to its end on the GUI thread, so there is never a job to abort.
    bool Cancelprint() { return false; }
    // Forgets the bindings, variables, layout and page.
    void Resetself();
    void setPdfFileName(const QString &path) { m_pdfFileName = path; }
    const QString &pdfFileName() const { return m_pdfFileName; }
    // Prints the prepared pages on any paged device (a QPrinter or QPdfWriter).
    void printPages(QPagedPaintDevice &device, int fromPage, int toPage);
    // One PNG per page into the folder, named after the page number.
    void SaveToBitmap(const QString &folder);

    // Binds the datasets and prepares twice, so page and table totals are known.
    void prepareJob(bool billMode);
    // Ends the job: its page files go.
    void DeleteAllTempFiles();
    void SaveTempFile(int pageNumber);
    void LoadTempFile(const QString &fileName);
    QString tempFilePath(int pageNumber) const;
    const ReportLayout &page() const { return m_page; }
    void paintPage(QPainter &painter, double scale);
    // The paper of the loaded layout, for this engine's jobs only.
    QPageLayout pageLayout() const;

    // Counters of the last preparation.
    int pageCounter() const { return m_pageCounter; }
    int tableNum() const { return m_tableNum; }
    int groupTableCount() const { return m_groupTableCount; }
    int rowCount() const { return m_rowCount; }

private:
    struct Accumulator
    {
        QString expression;
        QString band;
        corelink::ExactSum value;
        // Set when a row's value could not be added: the total shows it instead of a figure.
        QString failure;
    };
    enum class GroupState { GroupStart, AlsoData, ReStart };
    // What the first group header groups by: the master's records, or detail fields.
    struct Grouping
    {
        bool byMaster = false;
        QStringList detailFields;
    };
    // Where one preparation is (reportstyle.cpp).
    struct Pass;

    void message(const QString &text, const QString &caption);
    PrintStatus printJob(bool billMode);
    // Preparation: the sums of the footer bands, the page set up and the counters at 0.
    void collectSums();
    void startPages();
    Grouping grouping() const;
    // The detail rows (positions in the dataset) of each group, in printing order; one group
    // of all rows without grouping.
    QList<QVector<int>> detailGroups(platform::DataSet *detail, platform::DataSet *master);
    // The blocks of layout lines (first, end) that each print every row of a group.
    QList<QPair<int, int>> layoutBlocks() const;
    // One block of the layout for the rows of the current group, passed again while rows are left.
    void printBlock(Pass &pass);
    // Whether the band rules keep layout line L out of the page at this point.
    bool bandSuppressed(const Pass &pass, int L) const;
    // Line L, a header about to print: its pending mark is cleared once no header of its
    // kind is left before the data.
    void settleHeaderPending(Pass &pass, int L) const;
    // Layout line L (and its merged and following data lines), once or once per detail row.
    void printLine(Pass &pass, int L, bool suppress);
    bool printsDetailRows(int L, int blockEnd) const;
    // (height the footers of a part need below it, height of all but the opening lines)
    QPair<int, int> roomForFooters(const Pass &pass, bool rowsFollow) const;
    // A dataset's end; the detail's, while preparing, is the end of the current group's rows.
    bool atEnd(const platform::DataSet *dataSet) const;
    void afterLoad();
    // Reports every bar-code cell too narrow for its symbol.
    void checkBarCodeCells();
    // Ends the page: its footer when none printed on it yet, then the page file.
    void closePage();
    void outputPageFooter();
    // A layout line with the lines merged into it (and for data the following data lines).
    void outputBlock(int layoutIndex, bool blank, bool onlyForVar);
    void clearPage();
    // Takes the page lines from index count on off the page again.
    void dropPageLines(size_t count);
    // The height the lines after a data block need on the page when its part
    // ends after the current row: at the end of the data, or with rows left.
    // Lines up to blockEnd (exclusive) count.
    int roomAfterData(int dataLine, int blockEnd, bool atEnd, bool masterGrouping, bool lastGroup) const;
    int outputLine(int layoutIndex, bool blank, bool onlyForVar, bool firstOfRecord);
    void fillCell(const TReportCell &source, TReportCell &cell, const TReportLine &sourceLine, bool blank,
        bool onlyForVar);
    QString fieldText(const TReportCell &source, TReportCell &cell, platform::DataSet *dataSet);
    // The expression with each field written as its value. A field whose value is no
    // number counts 0; `unreadable`, when given, gets the first such field and value.
    // `withoutRow`, when given, is set when a field's dataset has no current row (no value
    // at all, so the expression names nothing to add).
    QString substituteFormula(const QString &expression, QString *unreadable = nullptr, bool *withoutRow = nullptr);
    // The sum or formula of a cell, formatted; `kind` is what it is drawn as.
    QString computedText(const TReportCell &source, const TReportLine &sourceLine, CellTextKind &kind);
    void addToSums();
    static QString sumExpression(const QString &sourceName);
    static QString accumulatorBand(const QString &band);
    Accumulator *findAccumulator(const QString &expression, const QString &band);
    bool detailAtEnd() const;
    // MasterFields as (detail field, master field) pairs.
    QList<QPair<QString, QString>> masterLink() const;
    int dataLineRows() const { return m_layout.DataLine <= 0 ? 1 : m_layout.DataLine; }

    QString m_reportFile;
    QString m_pdfFileName;
    platform::DataSource *m_dataSource = nullptr;
    platform::DataSource *m_masterSource = nullptr;
    QList<QPair<platform::DataSet *, QString>> m_datasets;
    struct Variable
    {
        QString name; // upper case
        QString value;
        CellTextKind kind = CellTextKind::Typed;
    };
    QList<Variable> m_vars;
    ReportLayout m_layout;
    ReportLayout m_page;
    QHash<const TReportCell *, TReportCell *> m_cellMap;
    std::unique_ptr<QTemporaryDir> m_jobDir;
    int m_fixedPartHeight = 0;

    // Preparation state.
    TVantrelCalcula m_calc;
    QList<Accumulator> m_sums;
    // What each sum of the carried-forward line last showed, for the brought-forward line.
    QHash<QString, Accumulator> m_carried;
    int m_tableNum = 0;
    int m_tableCount = 0;
    int m_groupTableNum = 0;
    int m_groupTableCount = 0;
    int m_rowCount = 0;
    int m_pageCounter = 0;
    int m_pageCount = 0;
    int m_tableOnPage = 0;
    int m_currentBandLine = -1;
    bool m_pageBreakLineSeen = false;
    bool m_footerOnPage = false;
    int m_blockStart = 0; // the lines of the block being printed
    int m_blockEnd = 0;
    platform::DataSet *m_lastRead = nullptr;
    DetailRows m_detailRows;
};

// Deletes every file in the folder that matches the mask (wildcards as QDir takes them).
void DeleteFiles(const QString &folder, const QString &mask);

} // namespace report
