#pragma once

#include "pos/frontend/sale/designerpackage.h"
#include "pos/frontend/sale/keytranslator.h"
#include "pos/frontend/devices/ticketprinting.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/saleextras.h"
#include "pos/frontend/sale/salecontroller.h"

#include "pos/data/transferprogress.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QFrame;

namespace platform {
class DataSet;
class DataSource;
class Field;
class Table;
}
namespace posdata {
class TDtMdStartUp;
}
namespace report {
class TVantrelReportStyle;
}
namespace widgets {
class TFlatDBGrid;
}

namespace posfront {

class RegisterDevices;
class ServerClient;

// The sale window: lives from program start to program end, takes every key
// of the cashier through the sale controller and shows the open bill.
class TMainfrm : public QMainWindow, public SaleHost, public ExtrasHost, public posdata::TransferProgress
{
    Q_OBJECT
public:
    explicit TMainfrm(QWidget *parent = nullptr);
    ~TMainfrm() override;

    // Wires the data module and the server link once they exist.
    void attach(posdata::TDtMdStartUp *module, ServerClient *client);
    SaleController &controller() { return *m_controller; }
    const RegisterSettings &settings() const { return m_settings; }

    // The reading of the settings (first part of the window's start-up);
    // raises ESettingsError.
    void LoadPrintSettings();
    // After the login: opens the sale lines, shows the session, starts a bill.
    void FinishStartUp();
    // Closing work without the questions (the program is ending).
    void FormClose();
    // Status panel 2 (network mode).
    void setNetworkText(const QString &text);
    // A text from the server in the message panel.
    void showServerMessage(const QString &from, const QString &text);
    void refreshKeyHelp(const QStringList &lines);
    // The window's labels, read-outs and status as they stand (for screenshots too).
    QString statusText(int panel) const;

    // SaleHost
    void setStateText(const QString &text) override;
    void setPrintText(const QString &text) override;
    void showBill() override;
    void clearBill() override;
    void enterCommodity(const QString &code) override;
    void moveInLines(int virtualKey) override;
    void closeWindow() override { close(); }
    void focusInput() override;
    void openDrawer() override;
    void cashWindow(int mode) override;
    void showHelp() override;
    void hotKeyDialog() override;
    void settingsDialog(const QString &page) override;
    bool changePasswordDialog(TOperator &op) override;
    void lockDialog() override;
    void changeCashierDialog() override;
    void ticketDesigner() override;
    void upload() override;
    void switchMode() override;
    void download() override;
    void importBaseData() override;
    void commodityInfo() override;
    void runElsewhere(int functionId) override;
    int currentLineKey() const override;
    bool memberCardDialog(QString &card, QString &name) override;
    int chooseMember(const QList<TVIPCard> &members) override;
    void showMember(const QString &caption) override;

    // Devices, tickets and the windows of hung bills, reprint, day report and
    // commodity search (tmainfrm_extras.cpp).
    void printLine(const QString &text) override;
    void printTicketHeader() override;
    void printTicketItem(const QString &description, const QString &batch, double qty, double price) override;
    bool printTicketFooter() override;
    bool printTicketLines() override;
    void display(int lamp, const QString &value) override;
    void saveSumMoney(corelink::Currency total) override;
    QString chooseBill(int kind) override;
    void printTicketReport(bool reopenPort) override;
    void showDayReport() override;
    QString pickCommodity() override;
    void restoreTicketLayout() override;
    // The display and, in print mode 1, the printer while the window is open.
    void openDevices();
    void closeDevices();
    RegisterDevices *devices() const { return m_devices.get(); }
    report::TVantrelReportStyle &reportStyle();
    // The shop's ticket texts and the code the bill on screen is shown under.
    TicketContext ticketContext() const;
    // A menu item with a handler of its own.
    void menuCommand(int command);

    // When set (a sale nobody watches), the cash window is not shown modally, only
    // pictured into cashWindowPicture when that names a file.
    bool cashWindowUnattended = false;
    QString cashWindowPicture;

    // TransferProgress: the message panel.
    void showMessage(const QString &message) override;
    void setDetail(const QString &detail) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void hidePanel() override;
    void processEvents(bool userInput) override;

    // Closing is asked only when true (a headless run ends without questions).
    bool askBeforeClosing = true;

    // The outside layout designer, loaded when the window is shown.
    DesignerPackage hDesignerPackage;
    // Window messages 2025 (ticket layout) and 2026 (restore).
    void TicketLayoutMessage(QObject *sender);
    void RestoreMessage();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildMenus();
    void buildBody();
    void showSaleColumns();
    // Writes the bill's lines into the grid's working table; raises when the local database refuses.
    void fillSaleGrid(const OpenBill &b);
    static void Table_FlatDBGridCalcFields(platform::DataSet &dataSet);
    static void Table_FlatDBGridDiscountOUNTGetText(const platform::Field &field, QString &text);
    bool FormCloseQuery();
    bool WriteExitDate();
    void Timer1Timer();
    void runGuarded(const std::function<void()> &work);

    posdata::TDtMdStartUp *m_module = nullptr;
    ServerClient *m_client = nullptr;
    std::unique_ptr<LocalKeyTable> m_keys;
    std::unique_ptr<SaleController> m_controller;
    std::unique_ptr<CommodityPicker> m_picker;
    RegisterSettings m_settings;
    bool m_closed = false;
    // The grid's copy of the lines could not be written: said once until a write succeeds.
    bool m_saleGridFailed = false;
    // The code the line ticket's header was printed with (print mode 1), until its footer.
    QString m_ticketHeaderCode;
    std::unique_ptr<RegisterDevices> m_devices;
    std::unique_ptr<report::TVantrelReportStyle> m_reportStyle;

public:
    std::unique_ptr<platform::Table> Table_FlatDBGrid;
    std::unique_ptr<platform::DataSource> DS_FlatDBGrid;
    widgets::TFlatDBGrid *Sales_Grid = nullptr;
    QLineEdit *input_sale = nullptr;
    QLineEdit *Edit8 = nullptr;
    QLineEdit *Edit_amount = nullptr;
    QLineEdit *Edit_total_cash = nullptr;
    QLineEdit *Edit_Discountount = nullptr;
    QLineEdit *Edit_back_cash = nullptr;
    QLineEdit *Edit_demand_cash = nullptr;
    QLabel *Label_dh = nullptr;
    QLabel *Label_order = nullptr;
    QLabel *Label_cashman = nullptr;
    QLabel *labEmp = nullptr;
    QFrame *VipPanel = nullptr;
    QFrame *Pnlmessage = nullptr;
    QLabel *Lbmessage = nullptr;
    QLabel *Label_Table = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPlainTextEdit *PLHelpBottom = nullptr;
    QFrame *PLInput = nullptr;
    QLabel *StatusPanels[5] = {};
    QTimer *Timer1 = nullptr;
    QAction *MIFunction = nullptr;
    QAction *ImportBaseInfo = nullptr;
};

} // namespace posfront
