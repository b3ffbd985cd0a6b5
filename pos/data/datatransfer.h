#pragma once

#include <QString>

namespace posdata {

class TDtMdStartUp;
class TransferProgress;

// What the sale window calls to move data between the register and the
// server, on the start-up data module's databases with the register's state
// (machine identity, ACCTYPE, online flag). Without a progress display a
// small window shows the transfer while it runs.

// Base data from the account book on the server (fromServer) or from
// whatever source the module's server database is (false).
bool DownloadBaseData(TDtMdStartUp &module, bool fromServer, TransferProgress *progress = nullptr);
// Asks for a directory of exported tables and copies them into the local database.
bool ImportBaseData(TDtMdStartUp &module, TransferProgress *progress = nullptr);
// Sends the bills and cash movements saved off line, under the share lock.
// `sent`, when given, is what went: bills (or found on the server already) and cash rows.
// `stopped`, when the upload did not send everything: why, and what still waits here.
bool UploadLocalData(TDtMdStartUp &module, TransferProgress *progress = nullptr, int *sent = nullptr,
                     QString *stopped = nullptr);
// When the sale window is shown on line: asks where base data comes from
// (TDownLoadBaseInfoFrm) and runs that transfer; nothing on Cancel.
void OfferBaseDataDownload(TDtMdStartUp &module, TransferProgress *progress = nullptr);

} // namespace posdata
