#include "bench/support/temporarybook.h"

#include "platform/db/schemarunner.h"

#include <QCoreApplication>

namespace benchsupport {

platform::Engine engineOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? platform::Engine::SQLite : platform::Engine::PostgreSQL;
}

namespace {

QString nameOn(platform::Engine engine, const QString &name)
{
    return engine == platform::Engine::SQLite ? name
                                              : QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
}

} // namespace

TemporaryBook::TemporaryBook(platform::Engine engine, const QString &name, const QString &schema,
                             const QString &sessionName)
    : ScratchBook(engine, nameOn(engine, name), schema.isEmpty() ? QString() : platform::SchemaRunner::defaultRoot(),
                  schema, sessionName)
{
}

} // namespace benchsupport
