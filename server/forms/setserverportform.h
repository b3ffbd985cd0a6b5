#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace server {

class ServerSettings;

// The port a text names: a decimal integer within 1..65535, else nothing.
std::optional<int> parseServerPort(const QString &text);

// "服务器端口设置": shows the stored port; OK stores a changed one.
class TSetServerPortForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetServerPortForm(ServerSettings &settings, QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QPushButton *BtnOK;
    QPushButton *BtnCanCel;

    void BtnOKClick();

private:
    ServerSettings &m_settings;
};

} // namespace server
