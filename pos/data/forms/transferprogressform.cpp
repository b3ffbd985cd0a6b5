/*
 * Shows a transfer's progress in a window that showMessage() opens and hidePanel() hides. The two
 * text setters repaint at once, so their text appears even while the transfer keeps the event loop
 * from running.
 */
#include "pos/data/forms/transferprogressform.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace posdata {

TransferProgressForm::TransferProgressForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("商场POS系统"));
    // Closing it would not stop the transfer; it goes away when the transfer ends.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    Lbmessage = new QLabel(this);
    Label_Table = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Lbmessage);
    layout->addWidget(Label_Table);
    layout->addWidget(ProgressBar1);
    setMinimumWidth(360);
}

void TransferProgressForm::showMessage(const QString &message)
{
    Lbmessage->setText(message);
    // Covers the first message and one that follows hidePanel().
    if (!isVisible())
        show();
    raise();
    repaint();
}

void TransferProgressForm::setDetail(const QString &detail)
{
    Label_Table->setText(detail);
    Label_Table->repaint();
}

void TransferProgressForm::setMaximum(int maximum)
{
    // The minimum stays at 0, so a maximum of 0 shows a busy indicator.
    ProgressBar1->setMaximum(maximum);
}

void TransferProgressForm::setPosition(int position)
{
    ProgressBar1->setValue(position);
}

void TransferProgressForm::hidePanel()
{
    hide();
}

void TransferProgressForm::processEvents(bool userInput)
{
    // Excluded clicks and keys are not lost; they wait until a later call or the event loop
    // accepts user input.
    QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

} // namespace posdata
