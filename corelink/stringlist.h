#pragma once

#include "corelink/corelink_export.h"

#include <QList>
#include <QString>

namespace corelink {

// The string list the form registries are kept in: lines with an optional
// attached object, "name=value" lines, and a look-up that ignores letter case,
// as the old class library's list did. It never owns the attached objects.
class CORELINK_EXPORT StringList
{
public:
    int Add(const QString &text);
    int AddObject(const QString &text, const void *object);
    void Delete(int index);
    void Clear();

    int Count() const { return int(m_lines.size()); }
    QString Strings(int index) const;
    const void *Objects(int index) const;

    // Index of the line equal to text ignoring letter case, -1 when none.
    int IndexOf(const QString &text) const;
    // Index of the "name=value" line of that name (letter case ignored), -1 when none.
    int IndexOfName(const QString &name) const;
    // The value of the "name=value" line, empty when there is none.
    QString Values(const QString &name) const;

private:
    struct Line
    {
        QString text;
        const void *object = nullptr;
    };
    QList<Line> m_lines;
};

} // namespace corelink
