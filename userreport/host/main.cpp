// quillonhost: opens the account book ("StartupDB") and the book catalogue
// ("AccountBooksDB"), loads libQuillon.so by name and opens the report list
// through "SHOWUSERREPORT", as the shop programs do.

#include "corelink/interfaceregistry.h"
#include "corelink/tsparams.h"
#include "corelink/units.h"
#include "platform/db/database.h"
#include "platform/ui/modalrun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void openDatabase(platform::Database &db, const QString &server, const QString &name, const QString &home,
    const QString &user, const QString &password)
{
    db.setHome(home);
    db.Params().setValue(QStringLiteral("SERVER NAME"), server);
    db.Params().setValue(QStringLiteral("DATABASE NAME"), name);
    db.Params().setValue(QStringLiteral("USER NAME"), user);
    db.Params().setValue(QStringLiteral("PASSWORD"), password);
    db.Open();
}

int fail(const QString &text)
{
    std::fprintf(stderr, "quillonhost: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quillonhost"));
    corelink::UnitScope units;
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Opens the user-report list on an account book."));
    cli.addHelpOption();
    const QCommandLineOption homeOpt(QStringLiteral("home"), QStringLiteral("Program home (SQLite files in <home>/Data)."), QStringLiteral("dir"), QDir::currentPath());
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Server name: '.' for SQLite, host[:port] for PostgreSQL."), QStringLiteral("name"), QStringLiteral("."));
    const QCommandLineOption prefixOpt(QStringLiteral("prefix"), QStringLiteral("Database name prefix."), QStringLiteral("text"), QStringLiteral("TS8112_1_"));
    const QCommandLineOption bookOpt(QStringLiteral("book"), QStringLiteral("Account book name."), QStringLiteral("name"), QStringLiteral("Sample1"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database login (PostgreSQL)."), QStringLiteral("name"));
    const QCommandLineOption passwordEnv(QStringLiteral("password-env"), QStringLiteral("Environment variable holding the database password."), QStringLiteral("var"));
    const QCommandLineOption operatorOpt(QStringLiteral("operator"), QStringLiteral("Operator name."), QStringLiteral("name"), QStringLiteral("DBA"));
    const QCommandLineOption bookIdOpt(QStringLiteral("book-id"), QStringLiteral("Account book id."), QStringLiteral("n"), QStringLiteral("101"));
    const QCommandLineOption rightsOpt(QStringLiteral("rights"), QStringLiteral("Rights: any of browse,add,edit,delete."), QStringLiteral("list"), QStringLiteral("browse,add,edit,delete"));
    const QCommandLineOption productOpt(QStringLiteral("product"), QStringLiteral("Product name (chooses the extra view type)."), QStringLiteral("name"));
    const QCommandLineOption moduleOpt(QStringLiteral("module"), QStringLiteral("Path of libQuillon.so."), QStringLiteral("path"));
    const QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("Save the report list as PNG and close it."), QStringLiteral("file"));
    for (const auto &o : { homeOpt, serverOpt, prefixOpt, bookOpt, userOpt, passwordEnv, operatorOpt, bookIdOpt,
             rightsOpt, productOpt, moduleOpt, shotOpt })
        cli.addOption(o);
    cli.process(app);

    if (!platform::hasDisplay() && !cli.isSet(shotOpt))
        return fail(QStringLiteral("no display: pass --screenshot FILE to run without one"));

    const QString password = cli.isSet(passwordEnv) ? qEnvironmentVariable(qPrintable(cli.value(passwordEnv))) : QString();
    platform::Database startup(QStringLiteral("StartupDB"));
    platform::Database books(QStringLiteral("AccountBooksDB"));
    try {
        const QString prefix = cli.value(prefixOpt);
        openDatabase(startup, cli.value(serverOpt), prefix + cli.value(bookOpt), cli.value(homeOpt), cli.value(userOpt), password);
        openDatabase(books, cli.value(serverOpt), prefix + QStringLiteral("DataConcourse"), cli.value(homeOpt), cli.value(userOpt), password);
    } catch (const platform::Exception &e) {
        return fail(e.message());
    }

    const QString modulePath = cli.isSet(moduleOpt)
        ? cli.value(moduleOpt)
        : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libQuillon.so"));
    QLibrary module(modulePath);
    using VoidFn = void (*)();
    auto load = reinterpret_cast<VoidFn>(module.resolve("UserReportLoad"));
    auto unload = reinterpret_cast<VoidFn>(module.resolve("UserReportUnload"));
    if (!load || !unload)
        return fail(QStringLiteral("cannot load %1: %2").arg(modulePath, module.errorString()));

    int rc = 0;
    if (cli.isSet(shotOpt)) {
        const QString file = cli.value(shotOpt);
        QTimer::singleShot(200, &app, [file, &rc] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window || !window->grab().save(file))
                rc = fail(QStringLiteral("no report list to save"));
            if (window)
                window->close();
        });
    }
    const QStringList rights = cli.value(rightsOpt).split(QLatin1Char(','));
    corelink::TSParams params;
    params.AddValue(QStringLiteral("Operator"), cli.value(operatorOpt));
    params.AddValue(QStringLiteral("iAccountBooksID"), cli.value(bookIdOpt).toInt());
    params.AddValue(QStringLiteral("CanBrowse"), rights.contains(QStringLiteral("browse")));
    params.AddValue(QStringLiteral("CanAddNew"), rights.contains(QStringLiteral("add")));
    params.AddValue(QStringLiteral("CanEdit"), rights.contains(QStringLiteral("edit")));
    params.AddValue(QStringLiteral("CanDelete"), rights.contains(QStringLiteral("delete")));
    params.AddValue(QStringLiteral("asProductionName"), cli.value(productOpt));
    try {
        load();
        corelink::GlobalCall(QStringLiteral("SHOWUSERREPORT"), QString(), &params);
    } catch (const platform::Exception &e) {
        rc = fail(e.message());
    }
    unload();
    module.unload();
    return rc;
}
