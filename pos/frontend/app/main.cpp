// The cashier's register.
//   TavorPos [--home DIR] [--settings-root DIR] [--server HOST[:PORT]] [--start network|standalone]
//            [--till NUMBER] [--download] [--upload] [--login CODE:PASSWORD:SHIFT] [--sell BASKET] [--screenshot FILE]
#include "pos/frontend/app/registerstart.h"

#include "corelink/units.h"
#include "platform/commandline.h"
#include "platform/filewriter.h"
#include "platform/ui/application.h"
#include "platform/ui/modalrun.h"

namespace {

const platform::ProgramUsage usage {
    QStringLiteral("TavorPos"),
    { QStringLiteral("[--home DIR] [--settings-root DIR] [--server HOST[:PORT]] [--start network|standalone] "
                     "[--till NUMBER] [--download] [--upload] [--login CODE:PASSWORD:SHIFT] [--sell BASKET] [--screenshot FILE]") },
    QStringLiteral("The cashier's register. Without a display, --login, --sell and --screenshot run a sale unattended."),
    {
        { QStringLiteral("--home"), QStringLiteral("DIR"), QStringLiteral("the register's folder (Set.ini, local database, Ticket.Rpt)") },
        { QStringLiteral("--settings-root"), QStringLiteral("DIR"), QStringLiteral("the machine's settings (default ~/.config/Vantrel)") },
        { QStringLiteral("--server"), QStringLiteral("HOST[:PORT]"), QStringLiteral("stores the server to connect to"), false,
            platform::checkHostAndPort },
        { QStringLiteral("--start"), QStringLiteral("network|standalone"), QStringLiteral("the start choice, without its page"),
            false, platform::checkOneOf({ QStringLiteral("network"), QStringLiteral("standalone") }) },
        { QStringLiteral("--till"), QStringLiteral("NUMBER"),
            QStringLiteral("registers this register as that till of the book, made by the back office, answering the "
                           "registration box (once; a register that is another till already is refused)") },
        { QStringLiteral("--download"), {}, QStringLiteral("on line: downloads the base data from the server before the login") },
        { QStringLiteral("--upload"), {}, QStringLiteral("on line: uploads the bills saved off line after the login") },
        { QStringLiteral("--login"), QStringLiteral("CODE:PASSWORD:SHIFT"), QStringLiteral("logs in without the dialog") },
        { QStringLiteral("--sell"), QStringLiteral("BASKET"), QStringLiteral("sells \"CODE[*QTY],...;CASH\" before the picture (no display)") },
        { QStringLiteral("--screenshot"), QStringLiteral("FILE"), QStringLiteral("saves a picture of the sale window once ready, then ends") },
    },
    true,
};

} // namespace

int main(int argc, char **argv)
{
    platform::ignoreFileSizeSignal();
    if (const auto exitCode = platform::answerCommandLine(usage, argc, argv))
        return *exitCode;
    platform::chooseOffscreenWithoutDisplay();
    platform::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("TavorPos"));
    app.setApplicationDisplayName(QStringLiteral("商场POS系统"));
    corelink::UnitScope units;
    return posfront::runRegister(posfront::parseRegisterOptions(platform::CommandLine(usage, app.arguments().mid(1))));
}
