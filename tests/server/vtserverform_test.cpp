// The server window headless: it starts the service, shows the log and its
// operator command disconnects exactly the chosen register.

#include "serverfixture.h"

#include "corelink/units.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "server/forms/loginlogdataset.h"
#include "server/forms/vtserverform.h"
#include "server/registerserver.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"

#include <QAction>
#include <QDir>

using namespace servertest;

namespace {

TEST(VTServerForm, StartsServingAndDisconnectsTheChosenRegisterOnly)
{
    corelink::UnitScope units;
    ServerHome home(platform::Engine::SQLite);
    server::SetServerDirectories(home.path());
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);

    server::TVTServerForm form;
    ASSERT_TRUE(form.service().running());
    EXPECT_FALSE(form.MIStart->isEnabled());
    EXPECT_TRUE(form.MIPause->isEnabled());

    RawRegister first(QStringLiteral("127.0.0.2"), home.port());
    RawRegister second(QStringLiteral("127.0.0.2"), home.port());
    first.sendText(QStringLiteral("1;1;2099-01-02 08:00:00;anna;u;POS01;"));
    second.sendText(QStringLiteral("1;1;2099-01-02 08:00:05;bert;u;POS02;"));
    ASSERT_TRUE(waitUntil([&] { return form.logData().RecordCount() == 2; }));

    // The newer row belongs to the second connection; only it is closed.
    form.logData().setRecNo(2);
    ASSERT_TRUE(form.selectedRow().has_value());
    EXPECT_EQ(form.selectedRow()->connectPort, second.localPort());
    answerer.answerButton(platform::IDOK);
    form.DisconnectUserClick();
    ASSERT_TRUE(waitUntil([&] { return !second.connected(); }));
    EXPECT_TRUE(first.connected());
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_TRUE(answerer.calls().first().text.contains(QStringLiteral("POS02")));

    form.show();
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty())
        form.grab().save(QDir(dir).filePath(QStringLiteral("tscorvantaserver.png")));

    // The caption button only hides the window; the service goes on.
    form.close();
    EXPECT_TRUE(form.service().running());
    EXPECT_TRUE(form.isHidden() || form.isMinimized());
}

} // namespace
