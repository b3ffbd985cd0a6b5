#pragma once

// TTsReportPreviewForm: the print preview. Shows the pages an engine prepared
// one at a time in a report sheet, with paging, zoom, printing of all pages or
// of the shown one, and editing of the shown page when the engine allows it.

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace report {

class TVantrelReport;
class TVantrelReportStyle;

class TTsReportPreviewForm : public QDialog
{
    Q_OBJECT

public:
    // engine may be null: the form then only shows what is loaded into its sheet.
    explicit TTsReportPreviewForm(TVantrelReportStyle *engine, QWidget *parent = nullptr);
    ~TTsReportPreviewForm() override;

    void setPageCount(int count);
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    int zoom() const { return m_zoom; }
    QString pageText() const;

    void SetTsReportPreviewMode(bool on);
    // Whether the shown page may be edited; "编辑" is offered only when it may.
    void setReportEditEnable(bool on);
    bool reportEditEnable() const { return m_reportEditEnable; }
    void PrintFile(const QString &fileName);
    TVantrelReport *sheet() const { return m_sheet; }

    QPushButton *But1, *PrevPageBtn, *NextPageBtn, *But2, *SBEnlarge, *SBReduce, *BBEdit, *PrintBtn,
        *PrintThisPageBtn, *CloseBtn;
    QLabel *PageLabel;
    QScrollArea *ScrollBox;

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void enlarge();
    void reduce();
    void allowEdit();
    void printAll();
    void printThisPage();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the page when its file loads; otherwise says why and keeps the page shown.
    void showPage(int page);
    bool loadPage(int page);
    // The page text and the paging buttons after the shown page.
    void syncPageControls();
    void setZoom(int percent);
    void centreSheet();

    TVantrelReportStyle *m_engine;
    TVantrelReport *m_sheet;
    int m_pageCount = 1;
    int m_currentPage = 1;
    int m_zoom = 100;
    bool m_reportEditEnable = false;
};

} // namespace report
