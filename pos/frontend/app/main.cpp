// The cashier's register.
//   TavorPos [--home DIR] [--settings-root DIR] [--server HOST[:PORT]] [--start network|standalone]
//            [--login CODE:PASSWORD:SHIFT] [--screenshot FILE]
#include "pos/frontend/app/registerstart.h"

#include "corelink/units.h"
#include "platform/ui/application.h"

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("TavorPos"));
    app.setApplicationDisplayName(QStringLiteral("商场POS系统"));
    corelink::UnitScope units;
    return posfront::runRegister(posfront::parseRegisterOptions(app.arguments()));
}
