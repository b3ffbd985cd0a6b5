#include "components/report/reportpreviewform.h"

#include "components/report/reportsheetcontrol.h"
#include "components/report/reportstyle.h"
#include "platform/pdffile.h"
#include "platform/ui/application.h"
#include "platform/ui/modalrun.h"

#include <QEvent>
#include <QFileInfo>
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
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    paint(holder, BoxColour);
    m_sheet = new TVantrelReport(holder);
    m_sheet->move(9, 6);
    ScrollBox->setWidget(holder);
    ScrollBox->viewport()->installEventFilter(this);
    paint(ScrollBox->viewport(), BoxColour);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(ScrollBox);

    setReportEditEnable(false);
    if (m_engine && QFileInfo::exists(m_engine->tempFilePath(1)))
        m_sheet->LoadTempFile(m_engine->tempFilePath(1));
    firstPage();
}

TTsReportPreviewForm::~TTsReportPreviewForm() = default;

QString TTsReportPreviewForm::pageText() const
{
    return QStringLiteral("第 %1 页 ,  共 %2 页").arg(m_currentPage).arg(m_pageCount);
}

void TTsReportPreviewForm::setPageCount(int count)
{
    m_pageCount = qMax(1, count);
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
    But1->setEnabled(false);
    PrevPageBtn->setEnabled(false);
    NextPageBtn->setEnabled(m_pageCount > 1);
    But2->setEnabled(m_pageCount > 1);
    showPage(1);
}

void TTsReportPreviewForm::previousPage()
{
    if (m_currentPage <= 1)
        return;
    const int page = m_currentPage - 1;
    But1->setEnabled(page > 1);
    PrevPageBtn->setEnabled(page > 1);
    NextPageBtn->setEnabled(true);
    But2->setEnabled(true);
    showPage(page);
}

void TTsReportPreviewForm::nextPage()
{
    if (m_currentPage >= m_pageCount)
        return;
    const int page = m_currentPage + 1;
    But2->setEnabled(page < m_pageCount);
    NextPageBtn->setEnabled(page < m_pageCount);
    PrevPageBtn->setEnabled(true);
    But1->setEnabled(true);
    showPage(page);
}

void TTsReportPreviewForm::lastPage()
{
    But2->setEnabled(false);
    NextPageBtn->setEnabled(false);
    PrevPageBtn->setEnabled(m_pageCount > 1);
    But1->setEnabled(m_pageCount > 1);
    showPage(m_pageCount);
}

void TTsReportPreviewForm::showPage(int page)
{
    m_currentPage = page;
    PageLabel->setText(pageText());
    setUpdatesEnabled(false);
    const QString path = m_engine ? m_engine->tempFilePath(page) : QString();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        // Loading brings the sheet to 100; the zoom of the form stays.
        m_sheet->LoadTempFile(path);
        m_sheet->SetScale(m_zoom);
    }
    m_sheet->setEnabled(m_reportEditEnable);
    centreSheet();
    setUpdatesEnabled(true);
}

void TTsReportPreviewForm::setZoom(int percent)
{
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
    return QDialog::eventFilter(watched, event);
}

void TTsReportPreviewForm::printAll()
{
    if (m_engine)
        m_engine->printPrepared();
}

void TTsReportPreviewForm::printThisPage()
{
    if (m_sheet->scale() != 100) {
        m_zoom = 100;
        m_sheet->SetScale(100);
        centreSheet();
    }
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
    struct End
    {
        TVantrelReportStyle &engine;
        ~End() { engine.DeleteAllTempFiles(); }
    } end { *this };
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
