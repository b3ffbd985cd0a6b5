// quillonhost: opens the account book ("StartupDB") and the book catalogue
// ("AccountBooksDB") under the names the machine's settings give them, loads
// libQuillon.so by name and opens the report list through "SHOWUSERREPORT", as
// the shop programs do; with --pdf it prints one stored report to a PDF file
// through "PRINTUSERREPORT" instead, without a window.

#include "corelink/dbhelpers.h"
#include "corelink/edition.h"
#include "corelink/interfaceregistry.h"
#include "corelink/tsparams.h"
#include "corelink/units.h"
#include "platform/commandline.h"
#include "platform/filewriter.h"
#include "platform/picturefile.h"
#include "platform/db/database.h"
#include "platform/settings/paths.h"
#include "platform/ui/modalrun.h"
#include "userreport/plugin/storedreportlogin.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <optional>

namespace {

QString option(const char *name)
{
    return QLatin1String(name);
}

const platform::ProgramUsage usage {
    QStringLiteral("quillonhost"),
    { QStringLiteral("[--home DIR] [--settings-root DIR] [--server NAME --user NAME --password-env VAR] [--book NAME] "
                     "[--rights LIST] [--screenshot FILE]"),
        QStringLiteral("[--home DIR] ... --report NAME [--param NAME=VALUE]... --pdf FILE") },
    QStringLiteral("Opens the user-report list on an account book, or prints one stored report to a PDF file "
                   "without a display."),
    {
        { option("--home"), QStringLiteral("DIR"), QStringLiteral("program home (SQLite files in DIR/Data); default: here"), false,
            platform::checkFolder },
        { option("--settings-root"), QStringLiteral("DIR"), QStringLiteral("the machine's settings (default ~/.config/Vantrel)"),
            false, platform::checkFolderToMake },
        { option("--server"), QStringLiteral("NAME"), QStringLiteral("'.' for SQLite (default), host[:port] for PostgreSQL, or an alias of Servers.ini"),
            false, platform::checkHostAndPort },
        { option("--prefix"), QStringLiteral("TEXT"),
            QStringLiteral("database name prefix (default: the machine's, as the other programs use it)") },
        { option("--book"), QStringLiteral("NAME"), QStringLiteral("account book name (default Sample1)") },
        { option("--user"), QStringLiteral("NAME"),
            QStringLiteral("database login (PostgreSQL; default: the report login stored in the settings root, which "
                           "only reads)") },
        { option("--password-env"), QStringLiteral("VAR"), QStringLiteral("environment variable holding the database password") },
        { option("--operator"), QStringLiteral("NAME"), QStringLiteral("operator name (default DBA)") },
        { option("--book-id"), QStringLiteral("N"),
            QStringLiteral("account book id in the directory (default: the id the directory lists for the book)") },
        { option("--rights"), QStringLiteral("LIST"), QStringLiteral("any of browse,add,edit,delete (default all)"), false,
            [](const QString &value) {
                const QStringList known { QStringLiteral("browse"), QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete") };
                for (const QString &right : value.split(QLatin1Char(',')))
                    if (!known.contains(right))
                        return QStringLiteral("%1 is no right (browse, add, edit, delete)").arg(right);
                return QString();
            } },
        { option("--product"), QStringLiteral("NAME"), QStringLiteral("product name (chooses the extra view type)") },
        { option("--module"), QStringLiteral("PATH"), QStringLiteral("path of libQuillon.so (default ../lib beside the program)") },
        { option("--screenshot"), QStringLiteral("FILE"), QStringLiteral("saves the report list as PNG and closes it") },
        { option("--report"), QStringLiteral("NAME"), QStringLiteral("the stored report --pdf prints") },
        { option("--param"), QStringLiteral("NAME=VALUE"), QStringLiteral("a value of the report's parameter (repeatable)") },
        { option("--pdf"), QStringLiteral("FILE"), QStringLiteral("prints the report to FILE (owner-only), no display needed") },
    },
    true,
};

// The server name goes through the machine's aliases (Servers.ini), as the other programs' do.
void openDatabase(platform::Database &db, const QString &server, const QString &name, const QString &home,
    const QString &user, const QString &password)
{
    corelink::setDatabaseTarget(db, server, name, user, password);
    db.setHome(home);
    db.Open();
}

int fail(const QString &text)
{
    std::fprintf(stderr, "quillonhost: %s\n", qPrintable(text));
    return 1;
}

// The book's id in the directory: the one given, when the directory lists it,
// else the one listed under the book's name, so the reports' company and book
// names are the book's own. Raises naming what the directory lacks.
int directoryBookId(platform::Database &books, const QString &book, const std::optional<QString> &given)
{
    if (given) {
        bool ok = false;
        const int id = given->toInt(&ok);
        QSqlQuery q = books.run(QStringLiteral("select count(*) from Accountbooks where AccountBooksID = :id"),
            { { QStringLiteral("id"), id } });
        if (!ok || !q.next() || q.value(0).toInt() == 0)
            throw platform::Exception(QStringLiteral("账套目录中没有编号为 %1 的账套").arg(*given));
        return id;
    }
    QSqlQuery q = books.run(QStringLiteral("select AccountBooksID from Accountbooks where AccountBooksName = :name"),
        { { QStringLiteral("name"), book } });
    if (!q.next())
        throw platform::Exception(QStringLiteral("账套目录中没有账套 %1 (用 --book-id 指定编号)").arg(book));
    return q.value(0).toInt();
}

} // namespace

int main(int argc, char **argv)
{
    platform::ignoreFileSizeSignal();
    if (const auto exitCode = platform::answerCommandLine(usage, argc, argv))
        return *exitCode;
    {
        QStringList raw;
        for (int i = 1; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        // An empty password would let the database driver take PGPASSWORD instead, unasked.
        const platform::CommandLine given(usage, raw);
        const QString variable = given.value(option("--password-env"));
        if (given.isSet(option("--password-env")) && qEnvironmentVariableIsEmpty(qPrintable(variable)))
            return platform::refuseCommandLine(usage,
                QStringLiteral("option --password-env: the environment variable %1 is not set or empty").arg(variable));
        // Before the settings root or a window is made.
        if (given.isSet(option("--pdf")) && given.value(option("--report")).isEmpty())
            return platform::refuseCommandLine(usage, QStringLiteral("option --pdf needs --report NAME"));
    }
    // As the server and the register: without a display, the offscreen platform.
    platform::chooseOffscreenWithoutDisplay();

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quillonhost"));
    const platform::CommandLine line(usage, app.arguments().mid(1));
    const auto value = [&line](const char *name, const QString &fallback = {}) {
        return line.value(option(name), fallback);
    };
    // Before the units start: they read the machine's settings.
    if (line.isSet(option("--settings-root")))
        platform::setSettingsRoot(QDir(value("--settings-root")).absolutePath());
    corelink::UnitScope units;
    const bool printing = line.isSet(option("--pdf"));
    const bool screenshot = line.isSet(option("--screenshot"));
    if (!printing && !platform::hasDisplay() && !screenshot)
        return fail(QStringLiteral("no display: pass --screenshot FILE, or print a report with --report NAME --pdf FILE"));

    const QString passwordVar = value("--password-env");
    QString password = passwordVar.isEmpty() ? QString() : qEnvironmentVariable(qPrintable(passwordVar));
    const QString home = value("--home", QDir::currentPath());
    const QString server = value("--server", QStringLiteral("."));
    QString user = value("--user");
    platform::Database startup(QStringLiteral("StartupDB"));
    platform::Database books(QStringLiteral("AccountBooksDB"));
    int bookId = 0;
    try {
        const QString prefix = value("--prefix", corelink::GetDBPrefix());
        const QString book = value("--book", QStringLiteral("Sample1"));
        // The set-up made the shop's passwords up and stored them: the report login it stored is the
        // one this machine can read the book with, and the only one reports run under anyway. Without
        // it, PostgreSQL would be asked for the system's user name and refuse with words of its own.
        if (!line.isSet(option("--user")) && !line.isSet(option("--password-env"))) {
            corelink::setDatabaseTarget(startup, server, prefix + book, QString(), QString());
            startup.setHome(home);
            const userreport::ReportLogin stored = userreport::reportLoginFor(startup);
            user = stored.user;
            password = stored.password;
        }
        openDatabase(startup, server, prefix + book, home, user, password);
        openDatabase(books, server, prefix + QStringLiteral("DataConcourse"), home, user, password);
        // Without --settings-root the user's own settings may lead elsewhere than meant: say where.
        std::fprintf(stderr, "quillonhost: account book %s on %s\n", qPrintable(prefix + book),
            qPrintable(startup.endpoint().describe()));
        bookId = directoryBookId(books, book,
            line.isSet(option("--book-id")) ? std::optional<QString>(value("--book-id")) : std::nullopt);
    } catch (const platform::Exception &e) {
        return fail(e.message());
    }

    const QString modulePath = value("--module",
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libQuillon.so")));
    QLibrary module(modulePath);
    using VoidFn = void (*)();
    auto load = reinterpret_cast<VoidFn>(module.resolve("UserReportLoad"));
    auto unload = reinterpret_cast<VoidFn>(module.resolve("UserReportUnload"));
    if (!load || !unload)
        return fail(QStringLiteral("cannot load %1: %2").arg(modulePath, module.errorString()));

    int rc = 0;
    corelink::TSParams params;
    params.AddValue(QStringLiteral("Operator"), value("--operator", QStringLiteral("DBA")));
    params.AddValue(QStringLiteral("iAccountBooksID"), bookId);
    QString call = QStringLiteral("SHOWUSERREPORT");
    if (printing) {
        call = QStringLiteral("PRINTUSERREPORT");
        params.AddValue(QStringLiteral("ReportName"), value("--report"));
        params.AddValue(QStringLiteral("Parameters"), line.values(option("--param")).join(u'\n'));
        params.AddValue(QStringLiteral("PdfFile"), QDir::current().absoluteFilePath(value("--pdf")));
    } else {
        if (screenshot) {
            const QString file = value("--screenshot");
            QTimer::singleShot(200, &app, [file, &rc] {
                QWidget *window = QApplication::activeModalWidget();
                if (!window) {
                    rc = fail(QStringLiteral("no report list to save"));
                    return;
                }
                try {
                    platform::writePicture(file, window->grab().toImage());
                    // Where it went, as the register says it: a run without a display shows nothing else.
                    std::fprintf(stderr, "quillonhost: screenshot: %s\n", qPrintable(file));
                } catch (const platform::EFileWriteError &e) {
                    rc = fail(e.message());
                }
                window->close();
            });
        }
        const QStringList rights = value("--rights", QStringLiteral("browse,add,edit,delete")).split(QLatin1Char(','));
        params.AddValue(QStringLiteral("CanBrowse"), rights.contains(QStringLiteral("browse")));
        params.AddValue(QStringLiteral("CanAddNew"), rights.contains(QStringLiteral("add")));
        params.AddValue(QStringLiteral("CanEdit"), rights.contains(QStringLiteral("edit")));
        params.AddValue(QStringLiteral("CanDelete"), rights.contains(QStringLiteral("delete")));
        params.AddValue(QStringLiteral("asProductionName"), value("--product"));
    }
    try {
        load();
        const qint32 pages = corelink::GlobalCall(call, QString(), &params);
        if (printing)
            std::printf("%s: %d %s\n", qPrintable(params.GetValue(QStringLiteral("PdfFile")).toString()), pages,
                pages == 1 ? "page" : "pages");
    } catch (const platform::Exception &e) {
        rc = fail(e.message());
    }
    unload();
    module.unload();
    return rc;
}
