// rptdesign [layout.rpt] [--vars NAME=VALUE;...]: edits a layout and previews it with sample variables.

#include "components/report/rptdesign/rptdesignwindow.h"
#include "platform/ui/application.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "rptdesign: no display\n");
        return 1;
    }
    platform::Application app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("报表设计"));
    report::RptDesignWindow window;
    const QStringList args = app.arguments().mid(1);
    try {
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i] == QStringLiteral("--vars") && i + 1 < args.size()) {
                window.setSampleVars(report::RptDesignWindow::parseSampleVars(args[++i]));
            } else {
                window.openFile(args[i]);
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "rptdesign: %s\n", e.what());
        return 1;
    }
    window.show();
    return app.exec();
}
