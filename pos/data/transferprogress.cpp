/*
 * Provides one shared silent display, so transfers can report without a null check.
 */
#include "pos/data/transferprogress.h"

namespace posdata {

TransferProgress::~TransferProgress() = default;

TransferProgress &noTransferProgress()
{
    static TransferProgress none;
    return none;
}

} // namespace posdata
