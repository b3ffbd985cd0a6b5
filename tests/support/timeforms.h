#pragma once

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace testsupport {

// Forms a book may keep a time in: this system writes the first; a book copied from elsewhere
// may hold any of them.
struct TimeForms
{
    QString blank = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    QString blankSeconds = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QString t = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    QString tSeconds = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

    static bool hasMilliseconds(const QString &form) { return form.endsWith(QStringLiteral("zzz")); }
};

// `when` as a book holds it in `form`: a SQLite book keeps the text, PostgreSQL its timestamp.
inline QVariant heldAs(const platform::Database &db, const QDateTime &when, const QString &form)
{
    return db.engine() == platform::Engine::SQLite ? QVariant(when.toString(form)) : QVariant(when);
}

} // namespace testsupport
