// rptdesign [layout.rpt] [--vars NAME=VALUE;...]: edits a layout and previews it with sample variables.

#include "components/report/rptdesign/rptdesignwindow.h"
#include "platform/commandline.h"
#include "platform/filewriter.h"
#include "platform/ui/application.h"
#include "platform/ui/modalrun.h"

#include <cstdio>

namespace {

// The same object serves answerCommandLine and the CommandLine parse in main, so an option is
// declared once for both.
const platform::ProgramUsage usage {
    QStringLiteral("rptdesign"),
    { QStringLiteral("[LAYOUT.rpt] [--vars NAME=VALUE;...]") },
    QStringLiteral("Edits a ticket or report layout and previews it with sample variables."),
    { { QStringLiteral("--vars"), QStringLiteral("NAME=VALUE;..."), QStringLiteral("sample values of the layout's variables") } },
    true,
};

} // namespace

int main(int argc, char **argv)
{
    platform::ignoreFileSizeSignal();
    // A returned exit code ends the program here, before an Application or window exists.
    if (const auto exitCode = platform::answerCommandLine(usage, argc, argv))
        return *exitCode;
    // Comes before Application is built, because a Qt GUI application aborts during construction
    // when it cannot reach a display.
    if (!platform::displayConfigured()) {
        std::fprintf(stderr, "rptdesign: no display\n");
        return 1;
    }
    platform::Application app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("报表设计"));
    report::RptDesignWindow window;
    const platform::CommandLine line(usage, app.arguments().mid(1));
    try {
        // Variables and files are handled before show, so an exception here ends the program with
        // code 1 and no window. Several files load in turn into the one window, and the last that
        // loads stays.
        if (line.isSet(QStringLiteral("--vars")))
            window.setSampleVars(report::RptDesignWindow::parseSampleVars(line.value(QStringLiteral("--vars"))));
        for (const QString &file : line.arguments())
            window.openFile(file);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "rptdesign: %s\n", e.what());
        return 1;
    }
    window.show();
    return app.exec();
}
