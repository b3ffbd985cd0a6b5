#pragma once

#include "corelink/corelink_export.h"
#include "platform/exception.h"

#include <QString>

namespace corelink {

// Code series kept in section "CODE" of "VantrelSet.Dat" in asCurrDirectory.
// The code after `code`: its last 15 characters' trailing digits plus one, the
// width kept (PO0099 -> PO0100, A999 -> A1000); unchanged without trailing digits.
CORELINK_EXPORT QString NextSeriesCode(const QString &code);
CORELINK_EXPORT QString CodeSeriesFile();
// The code that would come next (nothing is stored); empty for a missing key.
CORELINK_EXPORT QString GeTUpgCodeValue(const QString &seriesKey);
// Stores the last issued code of a series.
CORELINK_EXPORT void SeTUpgCodeValue(const QString &seriesKey, const QString &code);
// Issues the next code and stores it, both under the series file's lock, so two
// programs never get the same code. Empty (and nothing stored) for a missing key;
// ECodeSeries when the last code has no digits to advance or the file cannot be
// locked or written (the stored code is then unchanged).
class CORELINK_EXPORT ECodeSeries : public platform::Exception
{
public:
    using Exception::Exception;
    ~ECodeSeries() override;
};

CORELINK_EXPORT QString TakeUpgCodeValue(const QString &seriesKey);

} // namespace corelink
