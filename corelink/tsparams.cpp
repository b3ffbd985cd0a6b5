/*
 * Holds named variants in a map owned by each bag and sorted by name key, so positions follow the
 * names and not the order of adding. Adding, replacing and reading by name go through
 * ParamName::stored, while FindValue looks up the name as passed. A copy gets its own map, but
 * addresses stored as integers still point to the same objects, which the bag does not delete.
 */
#include "corelink/tsparams.h"

#include "corelink/paramname.h"
#include "platform/exception.h"

namespace corelink {

struct TSParams::Entries
{
    std::map<ParamName, QVariant, ParamNameLess> map;
};

TSParams::TSParams()
    : m_entries(new Entries)
{
}

TSParams::TSParams(const QString &name, const QVariant &value)
    : TSParams()
{
    // The delegated constructor has finished, so the destructor frees m_entries if this throws.
    AddValue(name, value);
}

TSParams::TSParams(const TSParams &other)
    : m_entries(new Entries(*other.m_entries))
{
}

TSParams &TSParams::operator=(const TSParams &other)
{
    if (this != &other)
        m_entries->map = other.m_entries->map;
    return *this;
}

TSParams::~TSParams()
{
    delete m_entries;
}

void TSParams::AddValue(const QString &name, const QVariant &value)
{
    m_entries->map.try_emplace(ParamName::stored(name), value);
}

void TSParams::ReplaceValue(const QString &name, const QVariant &value)
{
    const auto it = m_entries->map.find(ParamName::stored(name));
    if (it != m_entries->map.end())
        it->second = value;
}

QVariant TSParams::GetValue(const QString &name) const
{
    const auto it = m_entries->map.find(ParamName::stored(name));
    if (it == m_entries->map.end())
        throw platform::Exception(QStringLiteral("无效的参数:") + name);
    return it->second;
}

QVariant TSParams::GetValue(int index) const
{
    if (index < 0 || index >= Count())
        throw platform::Exception(QStringLiteral("无效的参数序号:") + QString::number(index));
    // Walks from the start of the map; adding a name may shift the positions after it.
    return std::next(m_entries->map.begin(), index)->second;
}

bool TSParams::FindValue(const QString &name) const
{
    // After AddValue("abc"), stored as "ABC", FindValue("abc") is false although GetValue("abc")
    // succeeds.
    return m_entries->map.count(ParamName::exact(name)) != 0;
}

int TSParams::Count() const
{
    return int(m_entries->map.size());
}

void TSParams::Clear()
{
    m_entries->map.clear();
}

} // namespace corelink
