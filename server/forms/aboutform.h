#pragma once

#include <QDialog>

class QLabel;

namespace server {

// "关于Tavor服务器": edition picture, version and product; closes itself
// as soon as it loses activation.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    // The edition picture's file name (in the current folder), by the edition switches.
    static QString editionPicture();

    QLabel *Image1;
    QLabel *LabelVersion;
    QLabel *LabelProduct;

protected:
    bool event(QEvent *event) override;
};

// The wait splash of long first-run work: borderless, centred, painted at once.
class TWaitingForm : public QWidget
{
    Q_OBJECT
public:
    explicit TWaitingForm(QWidget *parent = nullptr);
    QLabel *Label1;
};

void ShowWaiting(const QString &text);
void CloseWaiting();

} // namespace server
