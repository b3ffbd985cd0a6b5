#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace posdata {

// Asks where base data comes from when the sale window is shown on line:
// the network (DownloadSource "iNetWork"), a removable device ("iUsbDevice"),
// or not at all (Cancel, Esc).
class TDownLoadBaseInfoFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDownLoadBaseInfoFrm(QWidget *parent = nullptr);

    // Empty until a download button was pressed.
    QString DownloadSource;

    QLabel *Label1;
    QPushButton *btnNetLoad;
    QPushButton *btnUsbDevice;
    QPushButton *btnCancel;

public slots:
    void btnNetLoadClick();
    void btnUsbDeviceClick();
};

} // namespace posdata
