#pragma once

#include "corelink/corelink_export.h"
#include "corelink/stringlist.h"
#include "corelink/tsparams.h"
#include "platform/exception.h"

#include <QString>
#include <QVariant>

namespace corelink {

// A function one module offers others by name. It gets the upper-cased
// interface name, one text argument and the caller's bag (may be null); 0 or
// more is success, and an answer is left in the bag entry "result".
using InterfaceFunction = qint32 (*)(const QString &name, const QString &text, TSParams *params);

// Registers under the upper-cased name; a name already present raises
// "接口已经被重复注册:" + name and keeps the first. Always returns true.
CORELINK_EXPORT bool RegistFunction(const QString &name, InterfaceFunction function);
// Removes the registration when it is this very function, so a module that is
// unloaded leaves nothing behind to jump into. True when something was removed.
CORELINK_EXPORT bool UnRegistFunction(const QString &name, InterfaceFunction function);
// Whether a function is registered under the upper-cased name.
CORELINK_EXPORT bool IsFunctionRegistered(const QString &name);

// Calls the function registered under the upper-cased name. An unknown name
// raises "调用未知的接口:" + name; the function's own exceptions pass through.
CORELINK_EXPORT qint32 GlobalCall(const QString &name, const QString &text, TSParams *params);
CORELINK_EXPORT qint32 GlobalCall(const QString &name, const QString &text, TSParams &params);

// GlobalCall that answers the bag's "result" (a bag of its own when params is
// null). A negative result gives an empty variant; any platform::Exception on
// the way is shown in a box captioned "调用接口出错" and gives an empty variant.
CORELINK_EXPORT QVariant GlobalCallEx(const QString &name, const QString &text, TSParams *params = nullptr);
CORELINK_EXPORT QVariant GlobalCallEx(const QString &name, const QString &text, TSParams &params);

// An interface that must answer an object address gave none.
class CORELINK_EXPORT EMissingInterface : public platform::Exception
{
public:
    using Exception::Exception;
    ~EMissingInterface() override;
};

// For answers a caller turns into an object: calls the interface and returns
// the address left in the bag entry `entry`. An unregistered name, a negative
// result, a missing entry or a null address raise EMissingInterface with
// "调用未知的接口:" + name instead of handing back a null object; nothing is shown.
CORELINK_EXPORT quintptr GlobalCallObject(const QString &name, const QString &text,
    TSParams *params = nullptr, const QString &entry = QStringLiteral("result"));

template<typename T>
T *GlobalCallObject(const QString &name, const QString &text, TSParams *params = nullptr,
    const QString &entry = QStringLiteral("result"))
{
    return reinterpret_cast<T *>(GlobalCallObject(name, text, params, entry));
}

// The two form lists of the form registry, null until PubLoad.
CORELINK_EXPORT extern StringList *RegisterFormClasses;
CORELINK_EXPORT extern StringList *RegisterPrivilegedForms;

// Creates two new empty lists (freeing lists a previous PubLoad left).
CORELINK_EXPORT void PubLoad();
// Frees both lists and sets the pointers to null; a second call does nothing.
CORELINK_EXPORT void PubUnload();

} // namespace corelink
