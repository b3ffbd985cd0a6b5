#pragma once

#include "corelink/tsparams.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace corelinktest {

// Stands in for the host modules of the product family: registers every
// interface name Corelink calls, records each call and answers from what the
// test put in. Unregisters everything again when destroyed.
class FakeHost
{
public:
    struct Call
    {
        QString name; // as the function received it (upper-cased)
        QString text;
        corelink::TSParams params; // the bag as it came in
    };

    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;

    static const QStringList &interfaceNames();

    // Answers: "GETPRIVILEGE" / "GETUSERPRIVILEGE" give privilege; "GETSTARTUPDB"
    // gives startupDb under "STARTUPDB"; "GETSTARTUPDATASET" and
    // "GETACCOUNTBOOKSDB" give objects[text] under "result" (nothing when absent).
    bool privilege = true;
    // When set, answers the privilege calls by module id and action instead.
    std::function<bool(int moduleID, int action)> grants;
    // Called with each call as it comes in, while the caller's bag still lives.
    std::function<void(const Call &)> onCall;
    quintptr startupDb = 0;
    QMap<QString, quintptr> objects;

    QList<Call> calls;

    static FakeHost *current();
};

} // namespace corelinktest
