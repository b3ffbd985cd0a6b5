// The archive: files packed whole or in parts come back byte for byte, and a
// damaged or foreign archive is refused without touching the output.

#include "platform/text/gbk.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messagebox.h"
#include "server/components/tszip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime offers these hooks; GCC ships no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void *, size_t), void (*onFree)(const volatile void *));
// Turns on both the probe below and the memory test at the end of the tests; a build without the
// address sanitizer skips that test.
#define TAVOR_ALLOCATION_HOOKS 1
#endif

namespace {

#ifdef TAVOR_ALLOCATION_HOOKS
// The largest single block the process allocated while a probe was open (any thread).
std::atomic<bool> g_probing { false };
// Each new probe sets this back to zero, so a size seen by one probe does not carry over to the
// next.
std::atomic<size_t> g_largest { 0 };

// Runs inside every allocation, on whichever thread makes it, so it must not allocate itself: it
// touches nothing but the two atomics.
void onMalloc(const volatile void *, size_t size)
{
    if (!g_probing.load(std::memory_order_relaxed))
        return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large. With size 500 and seen 300, a rival's 700 makes the
    // exchange fail, seen becomes 700 and 500 is dropped.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) { }
}

// The hooks are installed as a pair; a free cannot change the largest block seen.
void onFree(const volatile void *) { }

// Measures from construction to destruction. The state is global, so probes must not overlap: a
// second one would reset the first, and whichever ended first would stop the recording for both.
class LargestAllocation
{
public:
    LargestAllocation()
    {
        // A function-local static, so the hooks go in once per process however many probes are
        // made. They stay installed afterwards, and g_probing decides whether they record.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
        Q_UNUSED(installed);
        // Reset before the flag is raised; the other way round, a block allocated between the two
        // lines could be wiped out again.
        g_largest = 0;
        g_probing = true;
    }
    ~LargestAllocation() { g_probing = false; }
    size_t bytes() const { return g_largest.load(); }
};
#endif

// A file that cannot be opened reads as empty, so a test that must tell a missing file from an
// empty one asks QFileInfo::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs a void function. A failed open ends this helper and marks
// the test failed, but the caller runs on. An existing file is truncated first.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The fixed seed gives the same bytes on every run, and a shorter result is the beginning of a
// longer one. Such bytes do not compress, so a test can work out archive sizes and part counts
// from n.
QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    QRandomGenerator gen(42);
    for (char &c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

// Gives each test its own directory and scripted dialogs. The guard is declared after the answerer
// it points to, so it is built later and destroyed earlier; keep that order.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        answerer.setAutoConfirm(true);
        // An unexpected dialog marks the test failed but does not stop it.
        answerer.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // Recorded calls pile up within a test, so this still returns an older message if the latest
    // step showed none.
    QString lastMessage() const { return answerer.calls().isEmpty() ? QString() : answerer.calls().last().text; }

    QTemporaryDir dir;
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard{ &answerer };
};

TEST_F(ArchiveTest, FilesComeBackByteForByteAtEveryLevel)
{
    // The extremes for a compressor: nothing at all, a few multi-byte characters, data that cannot
    // shrink, and a long run that shrinks greatly before an incompressible tail.
    const QByteArray contents[] = { QByteArray(), QByteArray("账套数据 1234"), randomBytes(70000),
        QByteArray(300000, 'x') + randomBytes(100) };
    for (const server::TCompressType type : { server::ctNone, server::ctNormal, server::ctFastest, server::ctMaximize }) {
        for (const QByteArray &content : contents) {
            SCOPED_TRACE(std::to_string(type) + " / " + std::to_string(content.size()));
            writeAll(path(QStringLiteral("in.db")), content);
            // The names are reused in all sixteen rounds. A file left from the round before would
            // bring up the question whether to replace it, and the test ends by expecting no
            // dialog.
            QFile::remove(path(QStringLiteral("data.kva")));
            QFile::remove(path(QStringLiteral("out.db")));
            server::TTSZip zip;
            zip.InFileName = path(QStringLiteral("in.db"));
            zip.OutFileName = path(QStringLiteral("data.kva"));
            zip.ProductVersion = QStringLiteral("9.21");
            zip.SetCompressType(type);
            ASSERT_TRUE(zip.Zip()) << zip.lastError().toStdString();
            // In Qt's permission flags 0x0070 is the group and 0x0007 everyone else, so the
            // archive must be open to its owner alone; the unpacked file is held to the same
            // below.
            EXPECT_EQ(QFileInfo(zip.OutFileName).permissions() & 0x0077, 0);
            // A fresh object unpacks without being told the compression type used for packing.
            ASSERT_TRUE(server::TTSZip().UnZip(path(QStringLiteral("data.kva")), path(QStringLiteral("out.db")),
                QStringLiteral("9.21")));
            EXPECT_EQ(readAll(path(QStringLiteral("out.db"))), content);
            EXPECT_EQ(QFileInfo(path(QStringLiteral("out.db"))).permissions() & 0x0077, 0);
        }
    }
    EXPECT_TRUE(answerer.calls().isEmpty());
}

TEST_F(ArchiveTest, TheHeaderNamesVersionAndAccountBookCutToTheirRoom)
{
    writeAll(path(QStringLiteral("empty")), QByteArray());
    const QString longName = QString(40, QChar(0x5E10)); // 80 GBK bytes: cut to 32 characters
    ASSERT_TRUE(server::TTSZip().Zip(path(QStringLiteral("empty")), path(QStringLiteral("a.kva")),
        QStringLiteral("9.21-0123456789abcdef"), QStringLiteral("001"), longName));
    const QByteArray archive = readAll(path(QStringLiteral("a.kva")));
    // An empty file: the header and the smallest zlib stream.
    EXPECT_EQ(archive.size(), server::TTSZip::HeaderSize + 8);
    // Each text field is a length byte followed by fixed room: signature at 0 with 32 bytes,
    // version at 33 with 16, account number at 50 with 32, account name at 83 with 64.
    EXPECT_EQ(archive.at(0), 32);
    EXPECT_EQ(archive.mid(1, 32), QByteArray("KV19960617-1998-0908-KVSOFT-QMRX"));
    EXPECT_EQ(archive.at(33), 16);
    // The version passed in has 21 characters; the first 16 are kept and the length byte says 16,
    // not 21.
    EXPECT_EQ(archive.mid(34, 16), QByteArray("9.21-0123456789a"));
    EXPECT_EQ(archive.at(50), 3);
    EXPECT_EQ(archive.mid(51, 3), QByteArray("001"));
    EXPECT_EQ(static_cast<unsigned char>(archive.at(83)), 64);
    // The name is cut on a character boundary: 32 of the 40 characters, at two GBK bytes each,
    // fill the 64 bytes exactly.
    EXPECT_EQ(archive.mid(84, 64), platform::toGbk(longName.left(32)));
    EXPECT_EQ(archive.mid(148, 33), QByteArray(33, '\0'));
}

TEST_F(ArchiveTest, AnArchiveSplitIntoPartsJoinsAgain)
{
    const QByteArray content = randomBytes(100000);
    writeAll(path(QStringLiteral("in.db")), content);
    server::TTSZip zip;
    zip.Target = server::ArchiveTarget::Parts;
    zip.PartSize = 30000;
    ASSERT_TRUE(zip.Zip(path(QStringLiteral("in.db")), path(QStringLiteral("book.kva")), QStringLiteral("9.21"),
        QString(), QString()));
    // 100,000 random bytes do not shrink: four parts.
    for (int i = 0; i < 4; ++i) {
        const QString part = server::TTSZip::PartFileName(path(QStringLiteral("book.kva")), i);
        SCOPED_TRACE(part.toStdString());
        ASSERT_TRUE(QFileInfo::exists(part));
        // The limit counts the part's own header. With 43 header bytes a part carries up to 29,957
        // of the archive, so three parts hold 89,871 and the rest needs a fourth.
        EXPECT_LE(QFileInfo(part).size(), 30000);
        EXPECT_TRUE(server::TTSZip::IsSplitFile(part));
        // Byte 41 of a part is its number, counted from zero, and byte 42 is 1 in the last part
        // alone.
        EXPECT_EQ(readAll(part).at(41), i);
        EXPECT_EQ(readAll(part).at(42), i == 3 ? 1 : 0);
    }
    EXPECT_EQ(server::TTSZip::PartFileName(path(QStringLiteral("book.kva")), 2), path(QStringLiteral("book.kv2")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("book.kv4"))));
    // The source and four parts make five. Hidden files are listed too because the temporaries'
    // names begin with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5); // no temporary left

    // Unpacking is given the first part's name and finds the others beside it.
    ASSERT_TRUE(server::TTSZip().UnZip(path(QStringLiteral("book.kva")), path(QStringLiteral("out.db")), QStringLiteral("9.21")));
    EXPECT_EQ(readAll(path(QStringLiteral("out.db"))), content);

    // What fits one part stays one plain archive.
    writeAll(path(QStringLiteral("small.db")), QByteArray("small"));
    // The object still has Parts as its target, so the plain archive comes from the size of the
    // result and not from a changed setting.
    zip.PartSize = 30000;
    ASSERT_TRUE(zip.Zip(path(QStringLiteral("small.db")), path(QStringLiteral("small.kva")), QStringLiteral("9.21"),
        QString(), QString()));
    EXPECT_FALSE(server::TTSZip::IsSplitFile(path(QStringLiteral("small.kva"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("small.kv1"))));
}

TEST_F(ArchiveTest, DamagedArchivesAndPartsAreRefusedAndTheOutputKept)
{
    const QByteArray content = randomBytes(50000);
    writeAll(path(QStringLiteral("in.db")), content);
    server::TTSZip zip;
    ASSERT_TRUE(zip.Zip(path(QStringLiteral("in.db")), path(QStringLiteral("good.kva")), QStringLiteral("9.21"),
        QString(), QString()));
    const QByteArray good = readAll(path(QStringLiteral("good.kva")));
    zip.Target = server::ArchiveTarget::Parts;
    zip.PartSize = 20000;
    ASSERT_TRUE(zip.Zip(path(QStringLiteral("in.db")), path(QStringLiteral("p.kva")), QStringLiteral("9.21"),
        QString(), QString()));

    struct Case
    {
        const char *what;
        // Built when its turn comes in the loop, while the locals the lambdas capture by reference
        // are still alive.
        std::function<QString()> make; // the archive to unpack
    };
    auto variant = [&](const char *name, QByteArray bytes) {
        writeAll(path(QString::fromLatin1(name)), bytes);
        return path(QString::fromLatin1(name));
    };
    // The header cases hit the offsets checked above: 17 is one more than the version's room of
    // 16, 200 exceeds the name's 64, and byte 3 lies in the signature. Byte 5000 is well inside
    // the compressed body, and the XOR is sure to change it.
    const Case cases[] = {
        { "truncated body", [&] { return variant("t1", good.left(good.size() - 100)); } },
        { "header only", [&] { return variant("t2", good.left(server::TTSZip::HeaderSize)); } },
        { "short header", [&] { return variant("t3", good.left(100)); } },
        { "changed body byte", [&] { QByteArray b = good; b[5000] = char(b[5000] ^ 0x55); return variant("t4", b); } },
        { "version length too long", [&] { QByteArray b = good; b[33] = 17; return variant("t5", b); } },
        { "account name length too long", [&] { QByteArray b = good; b[83] = char(200); return variant("t6", b); } },
        { "wrong signature", [&] { QByteArray b = good; b[3] = 'X'; return variant("t7", b); } },
        { "trailing bytes", [&] { return variant("t8", good + QByteArray(20000, 'z')); } },
        { "missing part", [&] {
             // A directory of its own, because beside the originals the missing p.kv2 would be
             // found. The set has three parts, so the one left out is the last, which carries the
             // end mark.
             QDir().mkpath(path(QStringLiteral("m")));
             QFile::copy(path(QStringLiteral("p.kva")), path(QStringLiteral("m/p.kva")));
             QFile::copy(path(QStringLiteral("p.kv1")), path(QStringLiteral("m/p.kv1")));
             return path(QStringLiteral("m/p.kva"));
         } },
        { "parts out of order", [&] {
             QDir().mkpath(path(QStringLiteral("o")));
             QFile::copy(path(QStringLiteral("p.kva")), path(QStringLiteral("o/p.kva")));
             // The names now run in order but the numbers inside do not: the file named as part 1
             // says it is part 2.
             QFile::copy(path(QStringLiteral("p.kv2")), path(QStringLiteral("o/p.kv1")));
             QFile::copy(path(QStringLiteral("p.kv1")), path(QStringLiteral("o/p.kv2")));
             return path(QStringLiteral("o/p.kva"));
         } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path(QStringLiteral("out.db")), "old");
        const QString archive = c.make();
        // Answered Yes in advance, so a refusal comes from the archive and not from the operator
        // declining.
        answerer.answerButton(platform::IDYES); // replace the old output
        server::TTSZip unzip;
        EXPECT_FALSE(unzip.UnZip(archive, path(QStringLiteral("out.db")), QStringLiteral("9.21")));
        EXPECT_FALSE(unzip.lastError().isEmpty());
        EXPECT_EQ(readAll(path(QStringLiteral("out.db"))), QByteArray("old"));
        answerer.clear();
    }
    EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral(".KVDatas*") }, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(ArchiveTest, AnotherProductVersionOrTheSameNameWritesNothing)
{
    writeAll(path(QStringLiteral("in.db")), "data");
    ASSERT_TRUE(server::TTSZip().Zip(path(QStringLiteral("in.db")), path(QStringLiteral("a.kva")), QStringLiteral("9.21"),
        QString(), QString()));

    EXPECT_FALSE(server::TTSZip().UnZip(path(QStringLiteral("a.kva")), path(QStringLiteral("out.db")), QStringLiteral("9.14")));
    EXPECT_EQ(lastMessage(), QStringLiteral("不同的Marivell软件产品版本！"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.db"))));

    // The same file spelled differently: comparing the two path strings as given would not notice,
    // and the source would be overwritten.
    EXPECT_FALSE(server::TTSZip().Zip(path(QStringLiteral("in.db")), path(QStringLiteral("./in.db")), QStringLiteral("9.21"),
        QString(), QString()));
    EXPECT_EQ(lastMessage(), QStringLiteral("源文件不能和目标文件文件名相同。"));
    EXPECT_EQ(readAll(path(QStringLiteral("in.db"))), QByteArray("data"));

    // An existing target is replaced only on Yes.
    writeAll(path(QStringLiteral("b.kva")), "keep");
    answerer.answerButton(platform::IDNO);
    EXPECT_FALSE(server::TTSZip().Zip(path(QStringLiteral("in.db")), path(QStringLiteral("b.kva")), QStringLiteral("9.21"),
        QString(), QString()));
    EXPECT_EQ(lastMessage(), QStringLiteral("目标文件 : b.kva 已经存在。\r目标文件的所有数据将会丢失。是否继续？"));
    EXPECT_EQ(readAll(path(QStringLiteral("b.kva"))), QByteArray("keep"));

    EXPECT_FALSE(server::TTSZip().Zip(path(QStringLiteral("none.db")), path(QStringLiteral("c.kva")), QStringLiteral("9.21"),
        QString(), QString()));
    EXPECT_EQ(lastMessage(), QStringLiteral("源文件不存在。"));

    // An account name the GBK header cannot hold is refused (before, written as "?").
    EXPECT_FALSE(server::TTSZip().Zip(path(QStringLiteral("in.db")), path(QStringLiteral("d.kva")), QStringLiteral("9.21"),
        QStringLiteral("01"), QStringLiteral("咖啡店🍎")));
    // The three Chinese characters have GBK codes; the emoji has none.
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("账套名称中的字符"))) << lastMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("d.kva"))));
}

TEST_F(ArchiveTest, APartSizeOutOfRangeIsRefusedBeforeAnythingIsWritten)
{
    writeAll(path(QStringLiteral("in.db")), randomBytes(3000));
    // Both sides of each limit, 43 and 4294967296 among them, and the largest 64-bit value, where
    // adding to the size would overflow.
    for (const qint64 size : { qint64(-1), qint64(0), server::TTSZip::MinPartSize - 1, server::TTSZip::MaxPartSize + 1,
             std::numeric_limits<qint64>::max() }) {
        SCOPED_TRACE(size);
        server::TTSZip zip;
        zip.Target = server::ArchiveTarget::Parts;
        zip.PartSize = size;
        EXPECT_FALSE(zip.Zip(path(QStringLiteral("in.db")), path(QStringLiteral("x.kva")), QStringLiteral("9.21"),
            QString(), QString()));
        EXPECT_EQ(lastMessage(), QStringLiteral("分卷大小必须在 44 到 4294967295 字节之间。"));
        // Splitting an existing file applies the same range as packing into parts.
        EXPECT_FALSE(zip.FileSplit(path(QStringLiteral("in.db")), path(QStringLiteral("y.kva"))));
        // Nothing but the source may remain, hidden temporaries included.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("in.db") });
    }
    // The smallest part holds its header and one byte.
    server::TTSZip zip;
    zip.PartSize = server::TTSZip::MinPartSize;
    // Splitting works on plain bytes; these 50 are no valid archive. At one byte a part they give
    // parts 0 to 49.
    const QByteArray archive = randomBytes(50);
    writeAll(path(QStringLiteral("tiny.kva")), archive);
    ASSERT_TRUE(zip.FileSplit(path(QStringLiteral("tiny.kva")), path(QStringLiteral("t.kva"))));
    // With one byte in each part, part 2 holds exactly byte 2 of the input.
    EXPECT_EQ(readAll(path(QStringLiteral("t.kv2"))).mid(server::TTSZip::PartHeaderSize), archive.mid(2, 1));
    // The number in the extension grows to two digits, and the last part carries the end mark.
    EXPECT_EQ(readAll(path(QStringLiteral("t.kv49"))).at(42), 1);
}

TEST_F(ArchiveTest, NeitherAWholeArchiveNorAPartIsHeldInMemory)
{
#ifndef TAVOR_ALLOCATION_HOOKS
    GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
#else
    const QByteArray content = randomBytes(3 * 1024 * 1024); // does not shrink
    writeAll(path(QStringLiteral("in.db")), content);
    // The archive is slightly over 3 MiB, so it fits a part of 8 MiB but needs two of 2 MiB.
    for (const qint64 partSize : { qint64(8) << 20, qint64(2) << 20 }) { // one part; two parts
        SCOPED_TRACE(partSize);
        const QString out = path(QStringLiteral("p%1.kva").arg(partSize));
        server::TTSZip zip;
        zip.Target = server::ArchiveTarget::Parts;
        zip.PartSize = partSize;
        size_t largest = 0;
        {
            // The inner scope measures packing alone. The test's own 3 MiB buffers are allocated
            // outside it and would otherwise hide the result.
            LargestAllocation probe;
            ASSERT_TRUE(zip.Zip(path(QStringLiteral("in.db")), out, QStringLiteral("9.21"), QString(), QString()))
                << zip.lastError().toStdString();
            largest = probe.bytes();
        }
        // One MiB is below both the whole archive and a 2 MiB part, so holding either in a single
        // block would fail here.
        EXPECT_LT(largest, size_t(1) << 20);
        const QString back = path(QStringLiteral("back%1.db").arg(partSize));
        ASSERT_TRUE(server::TTSZip().UnZip(out, back, QStringLiteral("9.21")));
        EXPECT_EQ(readAll(back), content);
    }
#endif
}

TEST_F(ArchiveTest, TooManyPartsAreRefusedBeforeAnyIsWritten)
{
    writeAll(path(QStringLiteral("in.db")), randomBytes(30000));
    server::TTSZip zip;
    zip.Target = server::ArchiveTarget::Parts;
    // The part header takes 43 of the 100 bytes, and 30,000 / 57 already needs 527 parts before
    // the archive's own header is counted.
    zip.PartSize = 100; // 57 bytes a part: more than 256 parts
    EXPECT_FALSE(zip.Zip(path(QStringLiteral("in.db")), path(QStringLiteral("x.kva")), QStringLiteral("9.21"),
        QString(), QString()));
    // With neither the first nor the second part there, the count was refused up front and not on
    // reaching the limit.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.kva"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.kv1"))));
}

} // namespace
