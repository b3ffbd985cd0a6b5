/*
 * Keeps a process-wide map from names to function pointers and routes calls between modules
 * through it. Entries can be added only between createInterfaceRegistry and
 * destroyInterfaceRegistry. GlobalCall finds a function and runs it; GlobalCallEx and
 * GlobalCallObject build on it and read the answer out of the parameter bag. The two form lists at
 * the end live apart from the map, from PubLoad to PubUnload.
 */
#include "corelink/interfaceregistry.h"

#include "corelink/paramname.h"
#include "corelink/unitwork.h"
#include "platform/ui/messagebox.h"

#include <map>
#include <memory>

namespace corelink {

namespace {

using Registry = std::map<ParamName, InterfaceFunction, ParamNameLess>;

// One per process: every module reaches it through this library. Lives from
// the first start-up of Corelink_itf to the shut-down matching it.
std::unique_ptr<Registry> g_registry;

const QString kResult = QStringLiteral("result");

[[noreturn]] void raiseUnknown(const QString &name)
{
    throw platform::Exception(QStringLiteral("调用未知的接口:") + name);
}

} // namespace

namespace detail {

void createInterfaceRegistry()
{
    g_registry = std::make_unique<Registry>();
}

void destroyInterfaceRegistry()
{
    g_registry.reset();
}

} // namespace detail

EMissingInterface::~EMissingInterface() = default;

bool RegistFunction(const QString &name, InterfaceFunction function)
{
    if (!g_registry)
        throw platform::Exception(
            QStringLiteral("Corelink_itf::Initialize has not run: no interface registry"));
    // try_emplace leaves an existing entry untouched and reports false. A null function is stored
    // too: it occupies the name, yet IsFunctionRegistered and GlobalCall treat that name as
    // unregistered.
    if (!g_registry->try_emplace(ParamName::stored(name), function).second)
        throw platform::Exception(QStringLiteral("接口已经被重复注册:") + name);
    return true;
}

bool UnRegistFunction(const QString &name, InterfaceFunction function)
{
    if (!g_registry)
        return false;
    const auto it = g_registry->find(ParamName::stored(name));
    // Comparing the pointer keeps a module whose registration was refused as a duplicate from
    // removing the entry of the one that came first.
    if (it == g_registry->end() || it->second != function)
        return false;
    g_registry->erase(it);
    return true;
}

bool IsFunctionRegistered(const QString &name)
{
    if (!g_registry)
        return false;
    const auto it = g_registry->find(ParamName::stored(name));
    return it != g_registry->end() && it->second != nullptr;
}

qint32 GlobalCall(const QString &name, const QString &text, TSParams *params)
{
    if (!g_registry)
        raiseUnknown(name);
    const auto it = g_registry->find(ParamName::stored(name));
    if (it == g_registry->end() || !it->second)
        raiseUnknown(name);
    // Passes the key as stored in the map, so the function sees the same spelling however the
    // caller wrote the name.
    return it->second(it->first.name, text, params);
}

qint32 GlobalCall(const QString &name, const QString &text, TSParams &params)
{
    return GlobalCall(name, text, &params);
}

QVariant GlobalCallEx(const QString &name, const QString &text, TSParams *params)
{
    // Stands in when the caller passes no bag, so the function still has somewhere to leave its
    // answer.
    TSParams own;
    TSParams *bag = params ? params : &own;
    try {
        if (GlobalCall(name, text, bag) >= 0)
            return bag->GetValue(kResult);
    } catch (const platform::Exception &e) {
        platform::MessageBox(e.message(), QStringLiteral("调用接口出错"), platform::MB_OK);
    }
    return QVariant();
}

QVariant GlobalCallEx(const QString &name, const QString &text, TSParams &params)
{
    return GlobalCallEx(name, text, &params);
}

quintptr GlobalCallObject(const QString &name, const QString &text, TSParams *params, const QString &entry)
{
    const QString missing = QStringLiteral("调用未知的接口:") + name;
    // Tested before the call because GlobalCall would raise a plain platform::Exception for an
    // unknown name, not the EMissingInterface that callers can tell apart.
    if (!IsFunctionRegistered(name))
        throw EMissingInterface(missing);
    TSParams own;
    TSParams *bag = params ? params : &own;
    if (GlobalCall(name, text, bag) < 0 || !bag->FindValue(upperAscii(entry)))
        throw EMissingInterface(missing);
    bool ok = false;
    const quintptr address = quintptr(bag->GetValue(entry).toULongLong(&ok));
    // Both tests are needed: text that is no number clears ok, while "0" converts with ok true and
    // still gives a null address.
    if (!ok || address == 0)
        throw EMissingInterface(missing);
    return address;
}

StringList *RegisterFormClasses = nullptr;
StringList *RegisterPrivilegedForms = nullptr;

void PubLoad()
{
    // A second load must not leak the lists of the first.
    delete RegisterFormClasses;
    delete RegisterPrivilegedForms;
    RegisterFormClasses = new StringList;
    RegisterPrivilegedForms = new StringList;
}

// Setting the pointers to null lets PubLoad and a repeated PubUnload delete them without a check.
void PubUnload()
{
    delete RegisterFormClasses;
    RegisterFormClasses = nullptr;
    delete RegisterPrivilegedForms;
    RegisterPrivilegedForms = nullptr;
}

} // namespace corelink
