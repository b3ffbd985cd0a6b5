// The form registry: registering, opening by name, privileged forms and where they go.
#include "corelink/fakehost.h"
#include "corelink/interfaceregistry.h"
#include "corelink/units.h"
#include "corelinkforms/formevents.h"
#include "corelinkforms/formregistry.h"
#include "platform/exception.h"
#include "platform/ui/dialoganswerer.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace corelink;
using corelinktest::FakeHost;

namespace {

// A form that remembers the module id it was sent.
class RecordingForm : public QWidget
{
public:
    // Stays -1 until a TModuleIDEvent arrives, so a test can tell a form that was told its module
    // from one that was not.
    qint32 moduleID = -1;

protected:
    bool event(QEvent *e) override
    {
        if (auto *m = dynamic_cast<TModuleIDEvent *>(e))
            moduleID = m->moduleID();
        return QWidget::event(e);
    }
};

// Counts makeForm calls but not makeOtherForm calls; the fixture sets it back to 0 so that a test
// sees its own forms alone.
int g_created = 0;
QWidget *makeForm()
{
    ++g_created;
    return new RecordingForm;
}
QWidget *makeOtherForm()
{
    return new QWidget;
}
QWidget *failToMake()
{
    throw platform::Exception(QStringLiteral("no database"));
}
// The tests register the addresses of these objects; at namespace scope they outlive every
// fixture.
const TFormClass formClass{&makeForm};
const TFormClass otherClass{&makeOtherForm};
const TFormClass failingClass{&failToMake};

// Collects the embedded forms the main form is asked to place.
class EmbedRecorder : public QObject
{
public:
    QList<QPointer<QWidget>> placed;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == TEmbedFormEvent::eventType())
            placed << static_cast<TEmbedFormEvent *>(e)->form();
        // Returning false lets the event go on to the main form: the filter watches and does not
        // consume.
        return false;
    }
};

class FormRegistryTest : public ::testing::Test
{
protected:
    FormRegistryTest()
    {
        g_created = 0;
        PubLoad();
        // Remembers the windows that stood before the test body, so that the destructor deletes
        // the later ones and leaves these alone.
        for (QWidget *w : QApplication::topLevelWidgets())
            m_before << w;
    }
    ~FormRegistryTest() override
    {
        // One window may own another: delete through guards.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!m_before.contains(w))
                windows << w;
        }
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        // The windows go first, while the units are still loaded. The main form is then cleared,
        // because it may be among the windows just deleted.
        SetMainForm(nullptr);
        PubUnload();
    }

    UnitScope units;
    FakeHost host;
    platform::ScriptedAnswerer answerer;
    // Declared after answerer, so it is destroyed first and does not outlive the object it points
    // to.
    platform::DialogAnswererGuard guard{&answerer};
    QList<QWidget *> m_before;
};

TEST_F(FormRegistryTest, SecondRegistrationFailsAndKeepsTheFirstClass)
{
    EXPECT_EQ(RegisterForm(QStringLiteral("frmSales"), &formClass), 0);
    EXPECT_EQ(RegisterForm(QStringLiteral("FRMSALES"), &otherClass), E_FAIL_RESULT);
    EXPECT_EQ(RegisterPrivilegedForm(QStringLiteral("frmsales"), &otherClass, 30), E_FAIL_RESULT);
    EXPECT_EQ(RegisterPrivilegedForms->Count(), 0);
    QWidget *form = GetRegisteredForm(QStringLiteral("frmSales"));
    ASSERT_TRUE(form);
    // formClass makes a RecordingForm and otherClass a plain QWidget, so the cast shows which
    // class the name kept.
    EXPECT_TRUE(dynamic_cast<RecordingForm *>(form));
}

TEST_F(FormRegistryTest, PrivilegedNameGetsOneModuleLine)
{
    EXPECT_EQ(RegisterPrivilegedForm(QStringLiteral("frmStock"), &formClass, 44), 0);
    ASSERT_EQ(RegisterPrivilegedForms->Count(), 1);
    EXPECT_EQ(RegisterPrivilegedForms->Strings(0), QStringLiteral("frmStock=44"));
}

TEST_F(FormRegistryTest, AnOpenFormIsReturnedWhateverTheLetterCase)
{
    RegisterForm(QStringLiteral("frmSales"), &formClass);
    QWidget *first = GetRegisteredForm(QStringLiteral("frmSales"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("frmSales"));
    EXPECT_EQ(GetRegisteredForm(QStringLiteral("FRMSALES")), first);
    EXPECT_EQ(g_created, 1);
}

TEST_F(FormRegistryTest, UnknownNameOrFailingClassGivesNull)
{
    RegisterForm(QStringLiteral("frmBroken"), &failingClass);
    EXPECT_EQ(GetRegisteredForm(QStringLiteral("frmNone")), nullptr);
    // The exception thrown by failToMake does not leave GetRegisteredForm; the caller sees null,
    // just as for a name that was not registered.
    EXPECT_EQ(GetRegisteredForm(QStringLiteral("frmBroken")), nullptr);
}

TEST_F(FormRegistryTest, PrivilegedFormIsToldItsModule)
{
    RegisterPrivilegedForm(QStringLiteral("frmStock"), &formClass, 44);
    auto *form = dynamic_cast<RecordingForm *>(GetPrivilegedForm(QStringLiteral("frmStock")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->moduleID, 44);
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("ModuleID")).toInt(), 44);
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("index")).toInt(), 1);
}

TEST_F(FormRegistryTest, RefusedPrivilegeCreatesNoForm)
{
    host.privilege = false;
    // Scripts the answer to the one dialog that the refusal shows.
    answerer.answerButton(platform::IDOK);
    RegisterPrivilegedForm(QStringLiteral("frmStock"), &formClass, 44);
    EXPECT_EQ(GetPrivilegedForm(QStringLiteral("frmStock")), nullptr);
    // Zero shows that the privilege is checked before the class makes anything.
    EXPECT_EQ(g_created, 0);
    EXPECT_EQ(answerer.calls().size(), 1);
}

TEST_F(FormRegistryTest, PrivilegedFormWithoutModuleLineRaises)
{
    // RegisterForm writes no "frmPlain=..." line to take a module number from, so both privileged
    // calls raise, and they do so before a form is made.
    RegisterForm(QStringLiteral("frmPlain"), &formClass);
    EXPECT_THROW(GetPrivilegedForm(QStringLiteral("frmPlain")), platform::EConvertError);
    EXPECT_THROW(ShowPrivilegedForm(QStringLiteral("frmPlain"), 1, false, false), platform::Exception);
    EXPECT_EQ(g_created, 0);
}

TEST_F(FormRegistryTest, ShownFormBecomesAnMdiChild)
{
    // Not deleted here: as a top-level window opened during the test it falls to the fixture's
    // destructor.
    auto *main = new QMainWindow;
    auto *area = new QMdiArea;
    main->setCentralWidget(area);
    main->show();
    SetMainForm(main);
    RegisterPrivilegedForm(QStringLiteral("frmStock"), &formClass, 44);
    // Grants action 3 alone, whatever the module, so the same form opens with 3 and is refused
    // with 2.
    host.grants = [](int, int action) { return action == 3; };
    auto *form = dynamic_cast<RecordingForm *>(ShowPrivilegedForm(QStringLiteral("frmStock"), 3, false, false));
    ASSERT_TRUE(form);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(form->parentWidget()));
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->moduleID, 44);
    // Null although the form is still open: an existing form does not get round the check of the
    // action.
    EXPECT_EQ(ShowPrivilegedForm(QStringLiteral("frmStock"), 2, false, false), nullptr);
}

TEST_F(FormRegistryTest, EmbeddedFormIsHandedToTheMainForm)
{
    auto *main = new QMainWindow;
    // Being local, the recorder is destroyed before the fixture deletes main; Qt drops a destroyed
    // filter object by itself.
    EmbedRecorder recorder;
    main->installEventFilter(&recorder);
    SetMainForm(main);
    RegisterPrivilegedForm(QStringLiteral("frmStock"), &formClass, 44);
    auto *form = dynamic_cast<RecordingForm *>(ShowPrivilegedForm(QStringLiteral("frmStock"), 1, true, false));
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->moduleID, 44);
    // No event loop runs in the test, so an embed event posted to main has to be delivered by hand
    // before the recorder is read.
    QApplication::sendPostedEvents(main);
    ASSERT_EQ(recorder.placed.size(), 1);
    EXPECT_EQ(recorder.placed[0], form);
}

} // namespace
