#pragma once

#include "corelink/corelink_export.h"

#include <QString>
#include <QVariant>
#include <map>
#include <type_traits>

namespace corelink {

struct ParamName;
struct ParamNameLess;

// Objects cross a bag as an integer variant holding their address; a pointer
// wide integer, since 32 bits would cut addresses here.
inline QVariant objectToVariant(const void *object)
{
    return QVariant(qulonglong(reinterpret_cast<quintptr>(object)));
}

template<typename T> T *variantToObject(const QVariant &value)
{
    return reinterpret_cast<T *>(quintptr(value.toULongLong()));
}

// The parameter bag modules hand each other through the interface registry:
// named variants, names upper-cased in ASCII, ordered by their GBK bytes.
class CORELINK_EXPORT TSParams
{
public:
    TSParams();
    TSParams(const QString &name, const QVariant &value);
    template<typename T>
    requires std::is_class_v<T> TSParams(const QString &name, T *object)
        : TSParams(name, objectToVariant(object))
    {
    }
    TSParams(const TSParams &other);
    TSParams &operator=(const TSParams &other);
    ~TSParams();

    // Stores only when the name is absent; a present name is left alone.
    void AddValue(const QString &name, const QVariant &value);
    template<typename T>
    requires std::is_class_v<T>
    void AddValue(const QString &name, T *object) { AddValue(name, objectToVariant(object)); }

    // Replaces only when the name is present; an absent name is left alone.
    void ReplaceValue(const QString &name, const QVariant &value);
    template<typename T>
    requires std::is_class_v<T>
    void ReplaceValue(const QString &name, T *object) { ReplaceValue(name, objectToVariant(object)); }

    // Raises platform::Exception "无效的参数:" + name when absent.
    QVariant GetValue(const QString &name) const;
    // Position in name order; raises "无效的参数序号:" + index when out of range.
    QVariant GetValue(int index) const;

    // Compares the name as passed, without upper-casing.
    bool FindValue(const QString &name) const;
    int Count() const;
    void Clear();

private:
    struct Entries;
    Entries *m_entries;
};

} // namespace corelink
