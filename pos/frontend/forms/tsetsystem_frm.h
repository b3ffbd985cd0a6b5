#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace posfront {

// The settings dialog with one of its three pages: shop texts ("SysParam"),
// hardware ("DrawSet") or the start choice ("StartSet").
class TSetSystem_Frm : public QDialog
{
    Q_OBJECT
public:
    TSetSystem_Frm(const QString &page, QWidget *parent = nullptr);

    QWidget *SysParam = nullptr;
    QWidget *DrawSet = nullptr;
    QWidget *StartSet = nullptr;
    QLineEdit *TSCECaption = nullptr;
    QLineEdit *LoginCaptionTSCE = nullptr;
    QLineEdit *TicketCaptionTSCE = nullptr;
    QLineEdit *TicketWelComeTSCE = nullptr;
    QComboBox *CIsPrintLinkPort = nullptr;
    QComboBox *CBCustPort = nullptr;
    QCheckBox *CBNoCust = nullptr;
    QCheckBox *CBHandOPen = nullptr;
    QButtonGroup *RGOpenDraw = nullptr;

    // The start choice: true network mode, false stand-alone.
    std::function<void(bool network)> onStartChoice;
    // Leaving the start page without a choice ends the program.
    std::function<void()> onStartAbandoned;

    // False after a failed read of the shop texts: the dialog closes and never saves them.
    bool titlesRead() const { return m_titlesRead; }
    void Button5Click();
    void Button3Click();
    void startChosen(bool network);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSysParam();
    void buildDrawSet();
    void buildStartSet();
    void LoadTitleSettings();

    bool m_startPending = true;
    bool m_titlesRead = false;
};

// Shows the dialog on that page ("SysParam", "DrawSet", ...), as the key functions open it.
void ShowSystemSettings(const QString &page, QWidget *parent);

// The rate the display dialog starts with (the one read at start).
void setDisplayBaudRate(int rate);

// The customer display's baud rate.
class TCustomeDisplaySetterForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCustomeDisplaySetterForm(QWidget *parent = nullptr);
    QLineEdit *BaudRateEdit = nullptr;
    void OKBtnClick();
};

} // namespace posfront
