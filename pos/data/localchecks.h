#pragma once

// Questions about the register's local database and its standing on the
// server: waiting rows, base data present, till enabled, and the removal of
// hung bills. They work on the start-up data module's databases.

namespace posdata {

class TDtMdStartUp;

// Kinds of FETCHRECORDCOUNT.
enum RecordCountKind { rcAnyUnprocessed = 0, rcBillsToUpload = 1, rcHungBills = 2 };

// FETCHRECORDCOUNT of a kind; -1 after an error (told to the user). A kind
// that is none of the three is an error too, never a count of another kind.
int FetchRecordCount(TDtMdStartUp &module, int kind);
// Local commodities plus local cashiers. Errors propagate.
int HasLocalBaseData(TDtMdStartUp &module);
// The server still lets this till work (Enabled 'T'); always true off line,
// false when the server cannot be asked.
bool IsComputerEnabled(TDtMdStartUp &module);
// Offers to delete the hung bills. True when hung bills remain (the cashier
// kept them, or deleting failed); false when there were none or they went.
// On the server only this register's hung lines are deleted.
bool DeleteHangedBills(TDtMdStartUp &module);

} // namespace posdata
