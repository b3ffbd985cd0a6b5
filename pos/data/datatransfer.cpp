/*
 * Each transfer here builds a worker object on the module's databases, fills in the register's
 * identity from globals and returns the worker's own result. The transfers share ProgressFor,
 * declared before the worker so that the display is destroyed after it. OfferBaseDataDownload sits
 * on top: it asks the user for a source and then calls one of the two base-data transfers.
 */
#include "pos/data/datatransfer.h"

#include "pos/data/accountbooklock.h"
#include "pos/data/basedatadownload.h"
#include "pos/data/basedataimport.h"
#include "pos/data/billupload.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/forms/downloadbaseinfofrm.h"
#include "pos/data/dtmdstartup.h"
#include "pos/data/homelocks.h"
#include "pos/data/localchecks.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"
#include "pos/data/forms/transferprogressform.h"

#include <memory>

namespace posdata {

namespace {

// The caller's display, or a window of our own for this one transfer.
class ProgressFor
{
public:
    explicit ProgressFor(TransferProgress *given)
    {
        // A window is built only when the caller gave none. m_progress points at whichever is in
        // use, and m_own frees our window when the transfer's scope ends.
        if (!given)
            m_own = std::make_unique<TransferProgressForm>();
        m_progress = given ? given : m_own.get();
    }
    TransferProgress &operator*() { return *m_progress; }

private:
    std::unique_ptr<TransferProgressForm> m_own;
    TransferProgress *m_progress;
};

} // namespace

bool DownloadBaseData(TDtMdStartUp &module, bool fromServer, TransferProgress *progress)
{
    ProgressFor display(progress);
    TBaseDataDownload download(module.DbServer, module.DBLocal, *display);
    download.AccType = iAccType;
    download.StoreID = ComputerNoInfo.StoreID;
    download.IsComputerEnabled = [&module] { return IsComputerEnabled(module); };
    return download.DownloadBaseData(fromServer);
}

bool ImportBaseData(TDtMdStartUp &module, TransferProgress *progress)
{
    ProgressFor display(progress);
    TBaseDataImport import(module.DBLocal, *display);
    import.AccType = iAccType;
    import.StoreID = ComputerNoInfo.StoreID;
    return import.ImportBaseData();
}

bool UploadLocalData(TDtMdStartUp &module, TransferProgress *progress, int *sent, QString *stopped)
{
    ProgressFor display(progress);
    TBillUpload upload(module.DbServer, module.DBLocal, *display);
    upload.FilialeID = ComputerNoInfo.FilialeID;
    upload.StoreID = ComputerNoInfo.StoreID;
    upload.LockFile = uploadLockFile(exeDir());
    QString lockRefused;
    // Both lock callbacks write a refusal into the same lockRefused, so the reason is still at
    // hand after the upload returns.
    upload.LockAccountBook = [&module, &lockRefused] {
        return LockAccountBook(module.DbDataSet, QStringLiteral("ACCSHARE"), true, true, &lockRefused);
    };
    upload.ConfirmAccountBookLock = [&module, &lockRefused] {
        return confirmAccountBookShare(module.DbDataSet, &lockRefused);
    };
    const bool done = upload.UploadLocalData();
    // Filled in even when the upload stopped part way: 3 bills sent, 1 found on the server and 2
    // cash rows give 6.
    if (sent)
        *sent = upload.billsSent() + upload.billsFoundOnServer() + upload.cashRowsSent();
    if (!done && stopped) {
        // The upload's own stop reason wins over a lock refusal. Line breaks in it become spaces.
        const QString why = !upload.stopReason().isEmpty() ? upload.stopReason() : lockRefused;
        *stopped = QStringLiteral("%1; %2 wait on this register")
                       .arg(why.isEmpty() ? QStringLiteral("no reason was given") : QString(why).replace(u'\n', u' '),
                            upload.waitingHere());
    }
    return done;
}

void OfferBaseDataDownload(TDtMdStartUp &module, TransferProgress *progress)
{
    QString source;
    {
        TDownLoadBaseInfoFrm form;
        if (posHost().execDialog(form) != QDialog::Accepted)
            return;
        // Copied out because the dialog ends with this scope, before a transfer shows its
        // progress.
        source = form.DownloadSource;
    }
    if (source == QLatin1String("iNetWork"))
        DownloadBaseData(module, true, progress);
    else if (source == QLatin1String("iUsbDevice"))
        ImportBaseData(module, progress);
}

} // namespace posdata
