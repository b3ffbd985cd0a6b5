#include "server/forms/aboutform.h"

#include "corelink/edition.h"
#include "corelink/globals.h"
#include "platform/ui/formhelpers.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace server {

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于Tavor服务器"));
    setAttribute(Qt::WA_DeleteOnClose);
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    const QString picture = editionPicture();
    if (!picture.isEmpty() && QFileInfo::exists(picture))
        Image1->setPixmap(QPixmap(picture));
    else
        Image1->setText(QStringLiteral("Tavor"));
    LabelVersion = new QLabel(QStringLiteral("版本：") + corelink::asVersionNumber, this);
    LabelProduct = new QLabel(QStringLiteral("<<") + corelink::asProductionName + QStringLiteral(">>"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(LabelVersion, 0, Qt::AlignCenter);
    layout->addWidget(LabelProduct, 0, Qt::AlignCenter);
}

QString TAboutForm::editionPicture()
{
    if (corelink::IsVantrelR3())
        return QStringLiteral("about_r3.jpg");
    if (corelink::IsVantrelR5())
        return QStringLiteral("about_r5.jpg");
    if (corelink::IsSimple())
        return QStringLiteral("about_simple.jpg");
    if (corelink::IsTSMANUFACTURE())
        return QStringLiteral("about_manufacture.jpg");
    if (corelink::IsTS700())
        return QStringLiteral("about_700.jpg");
    return QString();
}

bool TAboutForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        close();
    return QDialog::event(event);
}

TWaitingForm::TWaitingForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WaitingForm"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xdc, 0xc0)); // 12639424
    setPalette(pal);
    Label1 = new QLabel(QStringLiteral("系统正在汇总数据,请稍候>>>"), this);
    QFont font(QStringLiteral("KaiTi"));
    font.setPixelSize(16);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setStyleSheet(QStringLiteral("color: navy"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 0, Qt::AlignCenter);
    resize(340, 122);
}

namespace {
QPointer<TWaitingForm> g_waiting;
}

void ShowWaiting(const QString &text)
{
    if (!g_waiting)
        g_waiting = new TWaitingForm;
    if (!text.trimmed().isEmpty())
        g_waiting->Label1->setText(text);
    platform::centerOnScreen(g_waiting);
    g_waiting->show();
    g_waiting->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseWaiting()
{
    delete g_waiting.data();
}

} // namespace server
