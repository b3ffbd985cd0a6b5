// Stand-in for the outside layout designer package: what the register expects
// of it and nothing more. Its load entry registers "ShowLumivane", which opens
// the designer window (class TFrmmain_PrintStyle) on the bag's "ReportFile".
// Saving writes the layout to "temp/1.Rpt" beside it and sends the sale window
// message 2025; the answer 11 (copy failed) is shown, 12 (the cashier leaves)
// closes the window.

#include "pos/frontend/sale/windowmessages.h"

#include "corelink/interfaceregistry.h"
#include "corelink/tsparams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using posfront::TPosWindowMessage;

// The window frees itself on close. Saving and the sale window's answers meet in the status label,
// which shows the latest outcome.
class TFrmmain_PrintStyle : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmmain_PrintStyle(const QString &reportFile)
        : m_reportFile(reportFile)
    {
        setObjectName(QStringLiteral("Frmmain_PrintStyle"));
        setWindowTitle(QStringLiteral("小票定制"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QFileInfo(reportFile).fileName(), this));
        status = new QLabel(this);
        layout->addWidget(status);
        save = new QPushButton(QStringLiteral("保存模板"), this);
        save->setObjectName(QStringLiteral("save"));
        layout->addWidget(save);
        connect(save, &QPushButton::clicked, this, [this] { saveLayout(); });
    }

    QLabel *status = nullptr;
    QPushButton *save = nullptr;

protected:
    bool event(QEvent *e) override
    {
        // Handled answers stop here with true, whatever their wParam; a value other than the two
        // tested changes nothing.
        if (TPosWindowMessage::isWindowMessage(e, posfront::WM_TICKETLAYOUT)) {
            const int wParam = static_cast<TPosWindowMessage *>(e)->wParam();
            if (wParam == posfront::TL_COPYFAILED)
                status->setText(QStringLiteral("模板保存失败"));
            else if (wParam == posfront::TL_CASHIERLEAVES)
                close();
            return true;
        }
        return QWidget::event(e);
    }

private:
    void saveLayout()
    {
        const QDir dir = QFileInfo(m_reportFile).dir();
        dir.mkpath(QStringLiteral("temp"));
        // QFile::copy refuses to overwrite, so the previous copy must go first; without this a
        // second save would fail.
        QFile::remove(dir.filePath(QStringLiteral("temp/1.Rpt")));
        if (!QFile::copy(m_reportFile, dir.filePath(QStringLiteral("temp/1.Rpt")))) {
            status->setText(QStringLiteral("模板保存失败"));
            return;
        }
        // Set before the message goes out: sendEvent runs the receiver at once, and an answer
        // arriving during it must not be overwritten by this text.
        status->setText(QStringLiteral("模板已保存"));
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // className() carries the namespace, so the suffix test matches "posfront::TMainfrm"
            // as well as a plain "TMainfrm". The loop doesn't stop at a match.
            if (QString::fromLatin1(w->metaObject()->className()).endsWith(QLatin1String("TMainfrm"))) {
                TPosWindowMessage message(posfront::WM_TICKETLAYOUT, 0, this);
                QApplication::sendEvent(w, &message);
            }
        }
    }

    QString m_reportFile;
};

// Turns null by itself when the closed window is deleted, so the next call builds a new one
// instead of touching freed memory.
QPointer<TFrmmain_PrintStyle> g_designer;

qint32 showLumivane(const QString &, const QString &, corelink::TSParams *params)
{
    // Without a bag the path is empty. It is used only when a window is created; one still open
    // keeps its own file and just comes to the front.
    const QString file = params ? params->GetValue(QStringLiteral("ReportFile")).toString() : QString();
    if (!g_designer)
        g_designer = new TFrmmain_PrintStyle(file);
    g_designer->show();
    g_designer->raise();
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void LumivaneLoad()
{
    // A name already registered stays as it is, so loading twice adds no second entry.
    if (!corelink::IsFunctionRegistered(QStringLiteral("ShowLumivane")))
        corelink::RegistFunction(QStringLiteral("ShowLumivane"), showLumivane);
}

extern "C" __attribute__((visibility("default"))) void LumivaneUnLoad()
{
    // A window still open goes with the package, since its code lives here; after a close the
    // pointer is null and delete does nothing.
    delete g_designer.data();
    corelink::UnRegistFunction(QStringLiteral("ShowLumivane"), showLumivane);
}

#include "lumivane_stub.moc"
