#pragma once

#include "platform/db/database.h"

// The bill upload of the release before this one, as its source had it: a bill goes with the
// identity it was made with, or with none; a code the server holds for another bill is given
// to the local bill's next free serial in the register's book, and the bill is sent again under
// it, still without identity. Used to make the books a shop upgrading from it holds.

namespace posdatatest {

// Where that upload stopped, for a bill it gave another code.
enum class PreviousUploadCut {
    None,
    AfterRenumbering, // the new code is in the register's book; its send never reached the server
    AfterCommit, // the server committed the bill under its new code; the local deletion was lost
};

// Uploads the bills waiting in `local` to `server` as that release did, cut as asked at the
// first bill it renumbers. The number of bills it renumbered.
int previousReleaseUpload(platform::Database &server, platform::Database &local, PreviousUploadCut cut = PreviousUploadCut::None);

} // namespace posdatatest
