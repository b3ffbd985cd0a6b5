#pragma once

#include "corelink/corelink_export.h"
#include "platform/db/engineerror.h"

#include <memory>

// Database failures shown to the user as fixed texts chosen by error code.

namespace corelink {

// A failure while writing cached changes: a code (0 and 1 are this layer's
// own, anything else an engine code) and the failure it wraps, if any.
class CORELINK_EXPORT EUpdateError : public platform::Exception
{
public:
    EUpdateError(const QString &message, int errorCode,
        std::shared_ptr<const platform::Exception> originalException = {});
    ~EUpdateError() override;

    int ErrorCode() const { return m_errorCode; }
    const platform::Exception *OriginalException() const { return m_original.get(); }

private:
    int m_errorCode;
    std::shared_ptr<const platform::Exception> m_original;
};

// Shows the text for the engine error with AppShowMessage; the stock shortage
// the account-book database raises gets its own box naming store and
// commodity. With reRaise the same error object is raised again afterwards
// (when called inside the handler that caught it; a copy otherwise).
CORELINK_EXPORT void EDBEngineErrorHandler(const platform::EDBEngineError &error, bool reRaise);
CORELINK_EXPORT void EUpdateErrorrHandler(const EUpdateError &error, bool reRaise);

} // namespace corelink
