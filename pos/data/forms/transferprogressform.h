#pragma once

#include "pos/data/transferprogress.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace posdata {

// A small window that shows a transfer: its step, what is being copied and a
// bar. Shown without blocking; the transfer lets it repaint between steps.
class TransferProgressForm : public QDialog, public TransferProgress
{
    Q_OBJECT
public:
    explicit TransferProgressForm(QWidget *parent = nullptr);

    void showMessage(const QString &message) override;
    void setDetail(const QString &detail) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void hidePanel() override;
    void processEvents(bool userInput) override;

    QLabel *Lbmessage;
    QLabel *Label_Table;
    QProgressBar *ProgressBar1;
};

} // namespace posdata
