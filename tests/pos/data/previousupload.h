#pragma once

#include "platform/db/database.h"

// The bill uploads of the releases before this one, as their sources had them: a bill goes with
// the identity it was made with, or, made without one, with none (the older) or with the one its
// values give with its code (the last); a code the server holds for another bill is given to the
// local bill's next free serial in the register's book, and the bill is sent again under it
// (the last release first writing that identity into the bill). Used to make the books a shop
// upgrading from either holds.

namespace posdatatest {

// Where that upload stopped, for a bill it gave another code.
enum class PreviousUploadCut {
    None,
    AfterRenumbering, // the new code is in the register's book; its send never reached the server
    AfterCommit, // the server committed the bill under its new code; the local deletion was lost
};

// What a release's upload gave a bill made without an identity.
enum class PreviousBillUid {
    None, // sent without one
    FromValuesWithCode, // the name-based id of till, code, time and amount, in its own namespace
};

// Uploads the bills waiting in `local` to `server` as that release did, cut as asked at the
// first bill it renumbers. The number of bills it renumbered.
int previousReleaseUpload(platform::Database &server, platform::Database &local, PreviousUploadCut cut = PreviousUploadCut::None,
                          PreviousBillUid uid = PreviousBillUid::None);

} // namespace posdatatest
