/*
 * Runs the print preview window over page files the engine has already prepared. Paging goes
 * through showPage, which loads one file into the sheet, puts the form's zoom back on it and
 * centres it in the scroll area. The current page, the zoom and the edit permission are kept in
 * the form, because the sheet's own state changes with each load. PrintTsReportPreview drives it
 * all: it prepares the pages, opens the form and deletes the page files once the form is gone.
 */
#include "components/report/reportpreviewform.h"

#include "components/report/reportsheetcontrol.h"
#include "components/report/reportstyle.h"
#include "platform/exception.h"
#include "platform/pdffile.h"
#include "platform/ui/application.h"
#include "platform/ui/modalrun.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace report {

namespace {

constexpr ColorRef PanelColour = 16773862;
constexpr ColorRef BoxColour = 16120570;
constexpr int ZoomStep = 10;

// A plain child widget does not paint its own window colour unless autoFillBackground is on, so
// the palette alone would not show.
void paint(QWidget *w, ColorRef colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, toQColor(colour));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

TTsReportPreviewForm::TTsReportPreviewForm(TVantrelReportStyle *engine, QWidget *parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(804, 578);

    auto *panel = new QWidget(this);
    panel->setFixedHeight(31);
    paint(panel, PanelColour);
    auto *bar = new QHBoxLayout(panel);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    auto button = [&](const QString &caption, const QString &hint, void (TTsReportPreviewForm::*slot)()) {
        auto *b = new QPushButton(caption, panel);
        b->setToolTip(hint);
        b->setFlat(true);
        b->setFixedHeight(25);
        b->setMinimumWidth(48);
        connect(b, &QPushButton::clicked, this, platform::guarded([this, slot] { (this->*slot)(); }));
        bar->addWidget(b);
        return b;
    };
    But1 = button(QStringLiteral("首页"), QStringLiteral("第一页"), &TTsReportPreviewForm::firstPage);
    PrevPageBtn = button(QStringLiteral("上页"), QString(), &TTsReportPreviewForm::previousPage);
    PageLabel = new QLabel(panel);
    PageLabel->setStyleSheet(QStringLiteral("color: blue"));
    PageLabel->setMinimumWidth(150);
    PageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(PageLabel);
    NextPageBtn = button(QStringLiteral("下页"), QString(), &TTsReportPreviewForm::nextPage);
    But2 = button(QStringLiteral("尾页"), QStringLiteral("最后一页"), &TTsReportPreviewForm::lastPage);
    SBEnlarge = button(QStringLiteral("放大"), QStringLiteral("放大"), &TTsReportPreviewForm::enlarge);
    SBReduce = button(QStringLiteral("缩小"), QStringLiteral("缩小"), &TTsReportPreviewForm::reduce);
    BBEdit = button(QStringLiteral("编辑"), QStringLiteral("修改报表"), &TTsReportPreviewForm::allowEdit);
    PrintBtn = button(QStringLiteral("全打"), QStringLiteral("打印全部内容"), &TTsReportPreviewForm::printAll);
    PrintThisPageBtn = button(QStringLiteral("单页"), QStringLiteral("打印一页"), &TTsReportPreviewForm::printThisPage);
    CloseBtn = button(QStringLiteral("关闭"), QStringLiteral("关闭预览"), &TTsReportPreviewForm::reject);
    bar->addStretch();

    ScrollBox = new QScrollArea(this);
    // The holder is not stretched by the scroll area; centreSheet sets its size.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    paint(holder, BoxColour);
    m_sheet = new TVantrelReport(holder);
    m_sheet->move(9, 6);
    ScrollBox->setWidget(holder);
    // The viewport can change size without the dialog doing so, for instance when a scroll bar
    // appears; eventFilter centres the sheet then.
    ScrollBox->viewport()->installEventFilter(this);
    paint(ScrollBox->viewport(), BoxColour);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(ScrollBox);

    // Needs the sheet and the edit button, and firstPage needs the scroll area too, so both calls
    // come after everything is built. The page files must exist by now, since page 1 is loaded
    // here.
    setReportEditEnable(false);
    firstPage();
}

TTsReportPreviewForm::~TTsReportPreviewForm() = default;

QString TTsReportPreviewForm::pageText() const
{
    return QStringLiteral("第 %1 页 ,  共 %2 页").arg(m_currentPage).arg(m_pageCount);
}

void TTsReportPreviewForm::setPageCount(int count)
{
    // A count of 0 is shown as one page, so the page text never says "of 0".
    m_pageCount = qMax(1, count);
    // The form opened on page 1 already: once is enough to load it, or to say why not.
    if (m_currentPage == 1)
        syncPageControls();
    else
        firstPage();
}

void TTsReportPreviewForm::SetTsReportPreviewMode(bool on)
{
    m_sheet->setPreviewMode(on);
}

void TTsReportPreviewForm::setReportEditEnable(bool on)
{
    m_reportEditEnable = on;
    m_sheet->setEnabled(on);
    // With an engine the button follows the engine's permission and not the argument: the page can
    // start locked while the button to unlock it is offered.
    BBEdit->setVisible(m_engine ? m_engine->EnableEdit : on);
}

void TTsReportPreviewForm::allowEdit()
{
    // Editing the shown page is the engine's to allow.
    if (m_engine && !m_engine->EnableEdit)
        return;
    m_reportEditEnable = true;
    m_sheet->setEnabled(true);
}

void TTsReportPreviewForm::firstPage()
{
    showPage(1);
}

void TTsReportPreviewForm::previousPage()
{
    if (m_currentPage > 1)
        showPage(m_currentPage - 1);
}

void TTsReportPreviewForm::nextPage()
{
    if (m_currentPage < m_pageCount)
        showPage(m_currentPage + 1);
}

void TTsReportPreviewForm::lastPage()
{
    showPage(m_pageCount);
}

// Without an engine there is no file to read, and whatever the sheet holds counts as loaded.
bool TTsReportPreviewForm::loadPage(int page)
{
    if (!m_engine)
        return true;
    // The sheet says why it refuses some files and passes others over; the
    // person sees one refusal either way.
    ReportSheet &sheet = m_sheet->sheet();
    QString refusal;
    auto said = sheet.OnMessage;
    // Messages are caught here instead of being shown; if several come, the last one is kept.
    sheet.OnMessage = [&refusal](const QString &text, const QString &) { refusal = text; };
    bool loaded = false;
    try {
        loaded = m_sheet->LoadTempFile(m_engine->tempFilePath(page));
    } catch (const platform::Exception &e) {
        refusal = e.message();
    }
    // Put back before the refusal is shown, as showMessage would otherwise end in the lambda
    // above, which refers to a local of this call.
    sheet.OnMessage = std::move(said);
    if (!loaded)
        sheet.showMessage(refusal.isEmpty() ? QStringLiteral("打开临时文件错误!!!") : refusal, QStringLiteral("警告"));
    return loaded;
}

void TTsReportPreviewForm::showPage(int page)
{
    // Loading, scaling and moving would each repaint; updates are held back until the page is in
    // place.
    setUpdatesEnabled(false);
    // A page that does not load leaves the shown page, and its number, as they were.
    if (loadPage(page)) {
        m_currentPage = page;
        // Loading brings the sheet to 100; the zoom of the form stays.
        m_sheet->SetScale(m_zoom);
    }
    syncPageControls();
    // Puts the edit permission of the form back on the sheet, whether or not the page loaded.
    m_sheet->setEnabled(m_reportEditEnable);
    centreSheet();
    setUpdatesEnabled(true);
}

void TTsReportPreviewForm::syncPageControls()
{
    PageLabel->setText(pageText());
    But1->setEnabled(m_currentPage > 1);
    PrevPageBtn->setEnabled(m_currentPage > 1);
    NextPageBtn->setEnabled(m_currentPage < m_pageCount);
    But2->setEnabled(m_currentPage < m_pageCount);
}

void TTsReportPreviewForm::setZoom(int percent)
{
    // The bounded value is stored, so presses beyond a limit do not add up and one press the other
    // way takes effect at once.
    m_zoom = qBound(MinScale, percent, MaxScale);
    m_sheet->SetScale(m_zoom);
    centreSheet();
}

void TTsReportPreviewForm::enlarge()
{
    setZoom(m_zoom + ZoomStep);
}

void TTsReportPreviewForm::reduce()
{
    setZoom(m_zoom - ZoomStep);
}

void TTsReportPreviewForm::centreSheet()
{
    const int client = ScrollBox->viewport()->width();
    const int w = m_sheet->width();
    // The sheet is centred when more than 10 pixels remain on each side, else it sits at 10. In a
    // client of 800 a sheet of 700 goes to 50; one of 790 goes to 10 and the holder becomes 810
    // wide, so it scrolls.
    const int left = client > w + 20 ? (client - w) / 2 : 10;
    m_sheet->move(left, 6);
    ScrollBox->widget()->resize(qMax(client, left + w + 10), m_sheet->height() + 12);
}

void TTsReportPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centreSheet();
}

bool TTsReportPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize)
        centreSheet();
    // The event is only observed; the viewport still gets it.
    return QDialog::eventFilter(watched, event);
}

void TTsReportPreviewForm::printAll()
{
    // Draws the page files that are already there and leaves them in place, so the preview can go
    // on afterwards.
    if (m_engine)
        m_engine->printPrepared();
}

void TTsReportPreviewForm::printThisPage()
{
    // The sheet is printed at 100. m_zoom is changed with it, so the form stays at 100 afterwards
    // and further pages open at that size.
    if (m_sheet->scale() != 100) {
        m_zoom = 100;
        m_sheet->SetScale(100);
        centreSheet();
    }
    // The sheet itself is drawn here, not the page's file as in printAll.
    if (m_engine && !m_engine->pdfFileName().isEmpty()) {
        platform::PdfFile pdf(m_engine->pdfFileName());
        pdf.writer().setPageLayout(m_engine->pageLayout());
        pdf.writer().setTitle(QStringLiteral("Marivell报表"));
        m_sheet->printOn(pdf.writer());
        pdf.commit();
        return;
    }
    m_sheet->PrintIt();
}

void TTsReportPreviewForm::PrintFile(const QString &fileName)
{
    if (m_sheet->LoadFromFile(fileName))
        m_sheet->PrintIt();
}

bool TVantrelReportStyle::PrintTsReportPreview(bool previewMode)
{
    if (!platform::hasDisplay()) {
        message(QStringLiteral("没有显示设备，无法预览。"), QStringLiteral("报表信息"));
        return false;
    }
    // Declared before the form, so it is destroyed after it: the page files outlive the form that
    // reads them. It also cleans up when prepareJob or the form throws.
    struct End
    {
        TVantrelReportStyle &engine;
        ~End() { engine.DeleteAllTempFiles(); }
    } end { *this };
    // Has to come before the form, whose constructor loads page 1.
    prepareJob(false);
    TTsReportPreviewForm form(this);
    form.setReportEditEnable(EnableEdit);
    form.SetTsReportPreviewMode(previewMode);
    form.setPageCount(pageCounter());
    form.setWindowState(Qt::WindowMaximized);
    form.exec();
    return true;
}

} // namespace report
