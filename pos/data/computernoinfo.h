#pragma once

#include <QString>

namespace platform {
class Database;
}

// The register's machine identity: which till it is, the branch and the store
// it sells for. Registered once on the server (table ComputerNo), kept in
// "Set.ini" section "set" and re-checked on the server at every on-line start.

namespace posdata {

struct TComputerNoInfo
{
    int ComputerNoID = -1; // 0 in the stand-alone edition
    int FilialeID = -1;
    int StoreID = -1;
    QString ComputerNoCode; // the till's number; "000" stand-alone
    QString ComputerNoName;
    QString StoreName;
    QString FilialeName;
};

// The identity of this register; unset (ids -1) until a start-up check fills it.
extern TComputerNoInfo ComputerNoInfo;

void ResetComputerNoInfo(TComputerNoInfo &info);

// Loads ComputerNoInfo from "Set.ini"; true when the stored identity is valid
// (ComputerNoID > 0, StoreID > 0, FilialeID >= 0). Ids that are no number fail.
bool ReadMachineIdentity();
// Stores ComputerNoInfo in "Set.ini" in one file replacement; false after
// telling the user it could not be saved.
bool WriteMachineIdentity();
// Unsets the identity and removes its keys from "Set.ini"; the section's
// other keys (period, titles, account choice) stay.
void ClearMachineIdentity();

// Checks a till on the server (by the typed number, or by the stored
// ComputerNoID when byId) and on success fills ComputerNoInfo from its row.
// Each refusal tells the user why; a till taken back or disabled loses its
// stored identity.
bool ValidateComputerNo(platform::Database &server, const QString &number, bool byId);
// Gives the till to this register and stores the identity, as one step: the
// number is taken only while it is still free (two registers racing for one
// number cannot both win), and a failure to store it locally gives it back.
// False, after saying why, when the number was taken meanwhile or anything failed.
bool RegisterComputerNo(platform::Database &server, int computerNoId);
// Asks for the till number (TComputerNo_Frm); empty when cancelled.
QString AskComputerNo();

// Network edition start-up check: keeps, re-checks or registers the identity.
// False (the program must end) when no valid identity could be had. A till
// number given beforehand answers the registration box (tried once), and is
// refused when this register is another till already.
bool EnsureMachineIdentity(platform::Database &server, const QString &tillNumber = {});
// Stand-alone edition: the identity from the account book's options.
bool SetupStandAloneIdentity(platform::Database &server);

} // namespace posdata
