/*
 * Exercises the registry that maps interface names, ignoring letter case, to functions, and the
 * ways of calling through it. GlobalCall returns the function's own code and lets exceptions out,
 * GlobalCallEx returns the bag's "result" and turns errors into a message box, and
 * GlobalCallObject returns a non-zero address or throws EMissingInterface. The fixture starts the
 * units and catches boxes with a scripted answerer; the InterfaceRegistryLife tests start and stop
 * Corelink_itf themselves and need its count at zero. The last tests cover the form lists.
 */
#include "corelink/interfaceregistry.h"
#include "corelink/units.h"
#include "fakehost.h"
#include "raisedmessage.h"
#include "platform/ui/dialoganswerer.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace corelink;
using corelinktest::FakeHost;
using corelinktest::messageOf;

namespace {

// What the last call of the test functions received.
QString g_lastName;
QString g_lastText;
int g_firstCalls = 0;

qint32 first(const QString &name, const QString &text, TSParams *)
{
    g_lastName = name;
    g_lastText = text;
    ++g_firstCalls;
    return 0;
}

// Returns 1 where first returns 0, so the code from GlobalCall tells which of the two ran.
qint32 second(const QString &, const QString &, TSParams *)
{
    return 1;
}

qint32 answersSeven(const QString &, const QString &, TSParams *params)
{
    params->AddValue(QStringLiteral("result"), 7);
    return 0;
}

// Fills in a result and still reports failure, to show that a negative code makes GlobalCallEx
// drop the result.
qint32 failsWithSeven(const QString &, const QString &, TSParams *params)
{
    params->AddValue(QStringLiteral("result"), 7);
    return -1;
}

qint32 answersNothing(const QString &, const QString &, TSParams *)
{
    return 0;
}

qint32 raises(const QString &, const QString &, TSParams *)
{
    throw platform::EConvertError(QStringLiteral("'x' is not a valid integer value"));
}

// Doubles the caller's "amount" into "result".
qint32 doubles(const QString &, const QString &, TSParams *params)
{
    params->AddValue(QStringLiteral("result"), params->GetValue(QStringLiteral("amount")).toInt() * 2);
    return 0;
}

class InterfaceRegistryTest : public ::testing::Test
{
protected:
    UnitScope units; // a fresh registry for every test
    platform::ScriptedAnswerer boxes;
    // Declared after boxes because it holds a pointer to it: members are destroyed in reverse
    // order, so the guard goes first.
    platform::DialogAnswererGuard guard { &boxes };
};

} // namespace

TEST_F(InterfaceRegistryTest, DuplicateRegistrationKeepsTheFirst)
{
    EXPECT_TRUE(RegistFunction(QStringLiteral("ShowData"), &first));
    // The names differ only in letter case and still collide; the message shows the name as the
    // second caller wrote it.
    EXPECT_EQ(messageOf([] { RegistFunction(QStringLiteral("SHOWDATA"), &second); }),
        QStringLiteral("接口已经被重复注册:SHOWDATA"));

    TSParams bag;
    EXPECT_EQ(GlobalCall(QStringLiteral("showdata"), QStringLiteral("arg"), bag), 0);
    // The function receives the name in upper case, whatever the caller typed.
    EXPECT_EQ(g_lastName, QStringLiteral("SHOWDATA"));
    EXPECT_EQ(g_lastText, QStringLiteral("arg"));
}

TEST_F(InterfaceRegistryTest, UnknownNameRaisesThroughGlobalCallAndShowsThroughGlobalCallEx)
{
    EXPECT_EQ(messageOf([] { GlobalCall(QStringLiteral("xyz"), QString(), nullptr); }),
        QStringLiteral("调用未知的接口:xyz"));
    EXPECT_TRUE(boxes.calls().isEmpty());

    // The answer is scripted before the call, since the box comes up inside GlobalCallEx.
    boxes.answerButton(platform::IDOK);
    const QVariant v = GlobalCallEx(QStringLiteral("xyz"), QString());
    EXPECT_FALSE(v.isValid());
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).text, QStringLiteral("调用未知的接口:xyz"));
    EXPECT_EQ(boxes.calls().at(0).caption, QStringLiteral("调用接口出错"));
    EXPECT_EQ(boxes.calls().at(0).flags, platform::MB_OK);
}

TEST_F(InterfaceRegistryTest, NullFunctionCountsAsUnknown)
{
    // Registering a null pointer raises nothing; the error comes only when the name is called.
    RegistFunction(QStringLiteral("Empty"), nullptr);
    EXPECT_EQ(messageOf([] { GlobalCall(QStringLiteral("empty"), QString(), nullptr); }),
        QStringLiteral("调用未知的接口:empty"));
}

TEST_F(InterfaceRegistryTest, GlobalCallExAnswers)
{
    struct Case
    {
        InterfaceFunction function;
        QVariant expected;
        QString boxText; // empty: no box
    };
    // A good code with a result gives the value, a negative code gives an invalid QVariant without
    // a box, and a missing result or an exception gives an invalid QVariant with one.
    const Case cases[] = {
        { &answersSeven, 7, {} },
        { &failsWithSeven, QVariant(), {} },
        { &answersNothing, QVariant(), QStringLiteral("无效的参数:result") },
        { &raises, QVariant(), QStringLiteral("'x' is not a valid integer value") },
    };
    for (const Case &c : cases) {
        boxes.clear();
        if (!c.boxText.isEmpty())
            boxes.answerButton(platform::IDOK);
        RegistFunction(QStringLiteral("f"), c.function);
        EXPECT_EQ(GlobalCallEx(QStringLiteral("F"), QString()), c.expected) << c.boxText.toStdString();
        EXPECT_EQ(boxes.calls().size(), c.boxText.isEmpty() ? 0 : 1);
        if (!boxes.calls().isEmpty()) {
            EXPECT_EQ(boxes.calls().at(0).text, c.boxText);
        }
        // Every row uses the name "f", so it has to be freed or the next registration would be
        // refused as a duplicate.
        UnRegistFunction(QStringLiteral("f"), c.function);
    }
}

TEST_F(InterfaceRegistryTest, GlobalCallExWorksOnTheCallersBag)
{
    RegistFunction(QStringLiteral("Double"), &doubles);
    // doubles reads 21 from this bag and writes 42 back, so the answer is both returned and left
    // in the bag.
    TSParams bag(QStringLiteral("amount"), 21);
    EXPECT_EQ(GlobalCallEx(QStringLiteral("double"), QString(), bag).toInt(), 42);
    EXPECT_EQ(bag.GetValue(QStringLiteral("result")).toInt(), 42);
}

TEST_F(InterfaceRegistryTest, GlobalCallLetsTheFunctionsExceptionThrough)
{
    RegistFunction(QStringLiteral("Bad"), &raises);
    EXPECT_THROW(GlobalCall(QStringLiteral("BAD"), QString(), nullptr), platform::EConvertError);
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST_F(InterfaceRegistryTest, UnloadedModuleLeavesNothingToCall)
{
    RegistFunction(QStringLiteral("ShowLumivane"), &first);
    // Removal needs the name and the registered function to match, so one module cannot remove
    // another's entry.
    EXPECT_FALSE(UnRegistFunction(QStringLiteral("SHOWLUMIVANE"), &second)); // someone else's
    EXPECT_TRUE(IsFunctionRegistered(QStringLiteral("showlumivane")));

    EXPECT_TRUE(UnRegistFunction(QStringLiteral("showlumivane"), &first));
    EXPECT_EQ(messageOf([] { GlobalCall(QStringLiteral("ShowLumivane"), QString(), nullptr); }),
        QStringLiteral("调用未知的接口:ShowLumivane"));
    // Loading the module again registers without a duplicate.
    EXPECT_TRUE(RegistFunction(QStringLiteral("ShowLumivane"), &second));
    // The code 1 comes from second, which shows that nothing of first was left behind.
    EXPECT_EQ(GlobalCall(QStringLiteral("ShowLumivane"), QString(), nullptr), 1);
}

TEST(InterfaceRegistryLife, LaterStartUpsKeepTheRegistryUntilTheMatchingShutDown)
{
    ASSERT_EQ(Corelink_itf::useCount(), 0);
    Corelink_itf::Initialize();
    RegistFunction(QStringLiteral("One"), &first);
    Corelink_itf::Initialize(); // a second module
    // The count runs downwards: 0, then -1 after the first start-up and -2 after the second.
    EXPECT_EQ(Corelink_itf::useCount(), -2);
    EXPECT_TRUE(IsFunctionRegistered(QStringLiteral("ONE")));

    Corelink_itf::Finalize();
    EXPECT_TRUE(IsFunctionRegistered(QStringLiteral("ONE")));
    // This shut-down brings the count back to 0, and the registrations go with it.
    Corelink_itf::Finalize();
    EXPECT_EQ(Corelink_itf::useCount(), 0);
    EXPECT_FALSE(IsFunctionRegistered(QStringLiteral("ONE")));

    // A new first start-up begins with an empty registry.
    Corelink_itf::Initialize();
    EXPECT_FALSE(IsFunctionRegistered(QStringLiteral("ONE")));
    Corelink_itf::Finalize();
}

TEST(InterfaceRegistryLife, RegisteringBeforeStartUpIsRefused)
{
    ASSERT_EQ(Corelink_itf::useCount(), 0);
    EXPECT_THROW(RegistFunction(QStringLiteral("Early"), &first), platform::Exception);
    EXPECT_EQ(messageOf([] { GlobalCall(QStringLiteral("Early"), QString(), nullptr); }),
        QStringLiteral("调用未知的接口:Early"));
}

TEST_F(InterfaceRegistryTest, ObjectAnswersAreNeverNull)
{
    struct Object
    {
    };
    // Only its address matters; objects travel through the bag as plain integers.
    Object dataset;
    struct Case
    {
        bool hostInstalled;
        QString name;
        QString text;
        quintptr expected; // 0: EMissingInterface
    };
    const Case cases[] = {
        { true, QStringLiteral("GETSTARTUPDATASET"), QStringLiteral("ExclusiveLock_T"), quintptr(&dataset) },
        { true, QStringLiteral("GETSTARTUPDATASET"), QStringLiteral("AccountBooksQuery"), 0 },
        { true, QStringLiteral("GETACCOUNTBOOKSDB"), QStringLiteral("NullObject"), 0 },
        { false, QStringLiteral("GETSTARTUPDATASET"), QStringLiteral("ExclusiveLock_T"), 0 },
    };
    for (const Case &c : cases) {
        // Built anew for each row and destroyed at its end, which unregisters the names so that
        // the next row can register them or find them missing.
        std::optional<FakeHost> host;
        if (c.hostInstalled) {
            host.emplace();
            host->objects.insert(QStringLiteral("ExclusiveLock_T"), quintptr(&dataset));
            host->objects.insert(QStringLiteral("NullObject"), 0);
        }
        if (c.expected) {
            EXPECT_EQ(GlobalCallObject(c.name, c.text), c.expected);
        } else {
            // A text the host doesn't know, a stored zero and an unregistered name all have to end
            // in the same error, which names the interface and not the text.
            try {
                GlobalCallObject(c.name, c.text);
                ADD_FAILURE() << "no error for " << c.text.toStdString();
            } catch (const EMissingInterface &e) {
                EXPECT_EQ(e.message(), QStringLiteral("调用未知的接口:") + c.name);
            }
        }
    }
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST_F(InterfaceRegistryTest, FakeHostAnswersEveryNameCorelinkCalls)
{
    FakeHost host;
    host.startupDb = 0x1234;
    for (const QString &name : FakeHost::interfaceNames())
        EXPECT_TRUE(IsFunctionRegistered(name)) << name.toStdString();

    TSParams bag;
    GlobalCall(QStringLiteral("GETSTARTUPDB"), QString(), bag);
    EXPECT_EQ(bag.GetValue(QStringLiteral("STARTUPDB")).toULongLong(), 0x1234u);

    host.privilege = false;
    TSParams query;
    query.AddValue(QStringLiteral("ModuleID"), 192);
    query.AddValue(QStringLiteral("index"), 5);
    EXPECT_FALSE(GlobalCallEx(QStringLiteral("GETPRIVILEGE"), QString(), query).toBool());
    // IsFunctionRegistered only looks names up, so the two records are GETSTARTUPDB at index 0 and
    // GETPRIVILEGE at index 1.
    ASSERT_EQ(host.calls.size(), 2);
    // Added as "ModuleID" and read as "MODULEID": the bag's names ignore letter case too.
    EXPECT_EQ(host.calls.at(1).params.GetValue(QStringLiteral("MODULEID")).toInt(), 192);
}

TEST(FormLists, LoadAndUnloadAreSafeToRepeat)
{
    PubUnload(); // before any load: nothing to free
    PubLoad();
    ASSERT_NE(RegisterFormClasses, nullptr);
    ASSERT_NE(RegisterPrivilegedForms, nullptr);
    EXPECT_EQ(RegisterFormClasses->Count(), 0);
    // Leaves an entry behind, so that the zero count after the next PubLoad proves the list is
    // new.
    RegisterPrivilegedForms->Add(QStringLiteral("UpgStoreEdit_Frm=192"));

    PubLoad(); // a second load starts empty and frees the first lists (the leak checker sees)
    EXPECT_EQ(RegisterPrivilegedForms->Count(), 0);

    PubUnload();
    EXPECT_EQ(RegisterFormClasses, nullptr);
    EXPECT_EQ(RegisterPrivilegedForms, nullptr);
    // Unloading twice is allowed; the pointers are already null and stay so.
    PubUnload();
    EXPECT_EQ(RegisterFormClasses, nullptr);
}

TEST(FormLists, LookUpIgnoresLetterCase)
{
    StringList list;
    int marker = 0;
    list.AddObject(QStringLiteral("UpgStoreEdit_Frm"), &marker);
    list.Add(QStringLiteral("UpgClientEdit_Frm=17"));
    // IndexOf compares the whole entry, while Values looks for the part before "=" and returns
    // what follows it, here 17.
    EXPECT_EQ(list.IndexOf(QStringLiteral("UPGSTOREEDIT_FRM")), 0);
    EXPECT_EQ(list.Objects(0), &marker);
    EXPECT_EQ(list.Values(QStringLiteral("upgclientedit_frm")), QStringLiteral("17"));
    // This entry has no "=", so it has no name to find, although IndexOf finds it as a whole.
    EXPECT_EQ(list.IndexOfName(QStringLiteral("UpgStoreEdit_Frm")), -1);
    EXPECT_EQ(list.Values(QStringLiteral("Missing")), QString());
}
