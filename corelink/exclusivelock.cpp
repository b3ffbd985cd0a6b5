#include "corelink/exclusivelock.h"

#include "corelink/paramname.h"
#include "platform/db/database.h"
#include "platform/exception.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

namespace corelink {

using platform::Database;
using platform::Engine;

namespace {

const std::array<const char *, kLockKindCount> kColumns = {
    "ACCSHARE",
    "ACCLOCK",
    "CREDSHARE",
    "CREDLOCK",
    "CREDWLOCK",
    "ASSETLOCK",
    "SUBINITLOCK",
    "CWINITLOCK",
    "ASSETINITLOCK",
    "BILLLOCK",
    "SUBLOCK",
    "PRINTSTYLELOCK",
};

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// CREDLOCK stands for the fixed-asset system too.
QList<LockKind> flagsOf(LockKind kind)
{
    if (kind == LockKind::CredLock)
        return { LockKind::CredLock, LockKind::AssetLock };
    return { kind };
}

QString selectColumns()
{
    QStringList cols { QStringLiteral("COMPUTERNOIP"), QStringLiteral("AccountbooksID") };
    for (const char *c : kColumns)
        cols << QString::fromLatin1(c);
    return cols.join(QStringLiteral(", "));
}

QList<LockRow> readRows(const Database &db, const QString &where, const platform::BoundValues &params)
{
    QSqlQuery q
        = db.run(QStringLiteral("select %1 from ExclusiveLock where %2").arg(selectColumns(), where), params);
    QList<LockRow> rows;
    while (q.next()) {
        LockRow row;
        row.computer = q.value(0).toString();
        row.book = q.value(1).toInt();
        for (int i = 0; i < kLockKindCount; ++i)
            row.flags[size_t(i)] = q.value(2 + i).toString() == kTrue;
        rows << row;
    }
    return rows;
}

// "COL1 = 'True', COL2 = 'True'": column names come from the fixed table above only.
QString assignments(const QList<LockKind> &kinds, const QString &value)
{
    QStringList parts;
    for (LockKind k : kinds)
        parts << QStringLiteral("%1 = '%2'").arg(lockColumn(k), value);
    return parts.join(QStringLiteral(", "));
}

// Kinds that many computers hold at once: they must not queue behind each other.
bool isShare(LockKind kind)
{
    return kind == LockKind::AccShare || kind == LockKind::CredShare;
}

// Taking the kind would leave the computer's row as it is.
bool alreadyAsTaken(const LockSnapshot &snap, LockKind kind)
{
    if (!snap.own || snap.own->book != snap.book)
        return false;
    if (kind == LockKind::AccShare) {
        // The row a fresh share inserts: the share and nothing else.
        for (int i = 0; i < kLockKindCount; ++i) {
            if (snap.own->flags[size_t(i)] != (LockKind(i) == LockKind::AccShare))
                return false;
        }
        return true;
    }
    for (LockKind k : flagsOf(kind)) {
        if (!snap.own->holds(k))
            return false;
    }
    return true;
}

int randomPause()
{
    const int ms = 10 + int(QRandomGenerator::global()->bounded(100));
    QThread::msleep(ulong(ms));
    return ms;
}

void rollbackQuietly(Database &db)
{
    try {
        db.Rollback();
    } catch (...) {
        // The failure that brought us here is the one to report.
    }
}

} // namespace

QString lockColumn(LockKind kind)
{
    return QString::fromLatin1(kColumns[size_t(kind)]);
}

std::optional<LockKind> lockKindFromName(const QString &name)
{
    const QString upper = upperAscii(name);
    for (int i = 0; i < kLockKindCount; ++i) {
        if (upper == QLatin1String(kColumns[size_t(i)]))
            return LockKind(i);
    }
    return std::nullopt;
}

bool LockRow::holdsAny() const
{
    for (bool f : flags) {
        if (f)
            return true;
    }
    return false;
}

bool LockSnapshot::anyHolds(LockKind kind) const
{
    for (const LockRow &r : bookRows) {
        if (r.holds(kind))
            return true;
    }
    return false;
}

int LockSnapshot::otherComputers() const
{
    int n = 0;
    for (const LockRow &r : bookRows) {
        if (r.computer != computer)
            ++n;
    }
    return n;
}

ExclusiveLockStore::ExclusiveLockStore(Database &database)
    : m_db(database)
{
}

LockConflictRule ExclusiveLockStore::standardRule(LockKind kind)
{
    struct Test
    {
        LockKind flag;
        const char *text;
    };
    auto tests = [](QList<Test> list) {
        return [list](const LockSnapshot &s) {
            for (const Test &t : list) {
                if (s.anyHolds(t.flag))
                    return LockVerdict::refuse(QString::fromUtf8(t.text));
            }
            return LockVerdict::grant();
        };
    };
    switch (kind) {
    case LockKind::AccShare:
        return tests({ { LockKind::AccLock, "帐套已被锁定，请稍后再试!" } });
    case LockKind::AccLock:
        return [](const LockSnapshot &s) {
            if (s.anyHolds(LockKind::AccLock))
                return LockVerdict::refuse(QStringLiteral("帐套已被锁定，请稍后再试!"));
            // Exclusive means no other computer uses the book, whether this one has a row or not.
            if (s.otherComputers() > 0)
                return LockVerdict::refuse(QStringLiteral("帐套正在被使用，请稍后再试!"));
            return LockVerdict::grant();
        };
    case LockKind::CredShare:
        return tests({ { LockKind::CredLock, "帐务系统已被锁定，请稍后再试!" } });
    case LockKind::CredLock:
        return tests({ { LockKind::CredLock, "帐务系统已被锁定，请稍后再试!" },
            { LockKind::CredShare, "帐务系统正在被使用，请稍后再试!" },
            { LockKind::AssetLock, "固定资产系统正在被使用，请稍后再试!" } });
    case LockKind::AssetLock:
        return tests({ { LockKind::AssetLock, "固定资产系统已被锁定，请稍后再试!" } });
    case LockKind::SubInitLock:
        return tests({ { LockKind::SubInitLock, "科目初始化已被锁定，请稍后再试!" } });
    case LockKind::CwInitLock:
        return tests({ { LockKind::CwInitLock, "帐务初始化已被锁定，请稍后再试!" } });
    case LockKind::AssetInitLock:
        return tests({ { LockKind::AssetInitLock, "固定资产初始化已被锁定，请稍后再试!" } });
    case LockKind::CredWLock:
        return [](const LockSnapshot &s) {
            if (s.anyHolds(LockKind::CredLock))
                return LockVerdict::refuse(QStringLiteral("帐务系统已被锁定，请稍后再试!"));
            if (s.anyHolds(LockKind::CredWLock))
                return LockVerdict::wait(QStringLiteral("其他用户正在保存凭证，请稍后再试!"));
            return LockVerdict::grant();
        };
    case LockKind::BillLock:
        return [](const LockSnapshot &s) {
            if (s.anyHolds(LockKind::BillLock))
                return LockVerdict::wait(QStringLiteral("其他用户正在保存单据，请稍后再试!"));
            return LockVerdict::grant();
        };
    case LockKind::SubLock:
        return tests({ { LockKind::SubLock, "其他用户正在保存科目，请稍后再试!" } });
    case LockKind::PrintStyleLock:
        return tests({ { LockKind::PrintStyleLock, "其他用户正在保存报表，请稍后再试!" } });
    }
    return [](const LockSnapshot &) { return LockVerdict::grant(); };
}

void ExclusiveLockStore::lockTable(LockKind kind)
{
    // SQLite's BEGIN IMMEDIATE already holds the write lock. PostgreSQL cannot
    // lock rows another computer is about to insert, so the table is locked:
    // shares in a mode that admits each other, every other kind in one that
    // conflicts with itself and with the shares' mode.
    if (m_db.engine() == Engine::PostgreSQL) {
        m_db.execSQL(isShare(kind) ? QStringLiteral("LOCK TABLE ExclusiveLock IN ROW EXCLUSIVE MODE")
                                   : QStringLiteral("LOCK TABLE ExclusiveLock IN SHARE ROW EXCLUSIVE MODE"));
    }
    if (afterTableLock)
        afterTableLock();
}

LockSnapshot ExclusiveLockStore::snapshot(const QString &computer, int book) const
{
    LockSnapshot snap;
    snap.computer = computer;
    snap.book = book;
    const QList<LockRow> rows
        = readRows(m_db, QStringLiteral("AccountbooksID = :book or COMPUTERNOIP = :computer"),
            { { QStringLiteral("book"), book }, { QStringLiteral("computer"), computer } });
    for (const LockRow &r : rows) {
        if (r.book == book)
            snap.bookRows << r;
        if (r.computer == computer)
            snap.own = r;
    }
    return snap;
}

void ExclusiveLockStore::write(const QString &computer, int book, LockKind kind)
{
    // One statement that inserts the row or, when it stands, rewrites it: shares admit each
    // other, so several registers on one computer may write its row at once, and the later
    // one must find the earlier's row instead of failing on its key.
    const platform::BoundValues values { { QStringLiteral("computer"), computer }, { QStringLiteral("book"), book } };
    if (kind == LockKind::AccShare) {
        // A fresh row with the table's defaults: a flag left from before would refuse others.
        QStringList defaults { QStringLiteral("AccountbooksID = excluded.AccountbooksID") };
        for (int i = 0; i < kLockKindCount; ++i)
            defaults << QStringLiteral("%1 = excluded.%1").arg(lockColumn(LockKind(i)));
        m_db.execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID) values (:computer, :book) "
                                    "on conflict (COMPUTERNOIP) do update set %1")
                         .arg(defaults.join(QStringLiteral(", "))),
            values);
        return;
    }
    // A row that stands keeps its book and its other flags; a new one holds no share.
    const QList<LockKind> kinds = flagsOf(kind);
    QStringList cols { QStringLiteral("COMPUTERNOIP"), QStringLiteral("AccountbooksID"),
        QStringLiteral("ACCSHARE") };
    QStringList inserted { QStringLiteral(":computer"), QStringLiteral(":book"), QStringLiteral("'False'") };
    for (LockKind k : kinds) {
        cols << lockColumn(k);
        inserted << QStringLiteral("'True'");
    }
    m_db.execSQL(QStringLiteral("insert into ExclusiveLock (%1) values (%2) on conflict (COMPUTERNOIP) do update set %3")
                     .arg(cols.join(QStringLiteral(", ")), inserted.join(QStringLiteral(", ")),
                         assignments(kinds, kTrue)),
        values);
}

LockResult ExclusiveLockStore::tryTake(const QString &computer, int book, LockKind kind,
    const LockConflictRule &rule, const LockWaitPolicy &wait)
{
    if (isShare(kind) && rule) {
        // A share already on record needs no write, so no writer's lock either:
        // while the row stands nobody can take the book exclusively, and an
        // exclusive holder that came first is seen here.
        const LockSnapshot snap = snapshot(computer, book);
        if (alreadyAsTaken(snap, kind) && rule(snap).outcome == LockVerdict::Grant)
            return { true, {} };
    }
    int waited = 0;
    for (;;) {
        LockVerdict verdict;
        m_db.StartTransaction();
        try {
            lockTable(kind);
            const LockSnapshot snap = snapshot(computer, book);
            verdict = rule ? rule(snap) : LockVerdict::grant();
            if (verdict.outcome == LockVerdict::Grant) {
                write(computer, book, kind);
                m_db.Commit();
                return { true, {} };
            }
        } catch (...) {
            if (m_db.InTransaction())
                rollbackQuietly(m_db);
            throw;
        }
        m_db.Rollback();
        if (verdict.outcome == LockVerdict::Refuse)
            return { false, verdict.text };
        // Waiting happens with no transaction open, so the holder can finish.
        waited += wait.pause ? wait.pause() : randomPause();
        if (waited >= wait.budgetMs)
            return { false, verdict.text };
    }
}

bool ExclusiveLockStore::release(const QString &computer, LockKind kind)
{
    m_db.StartTransaction();
    try {
        lockTable(kind);
        const QList<LockRow> rows = readRows(
            m_db, QStringLiteral("COMPUTERNOIP = :computer"), { { QStringLiteral("computer"), computer } });
        if (rows.isEmpty()) {
            m_db.Rollback();
            return false;
        }
        LockRow after = rows.first();
        const QList<LockKind> kinds = flagsOf(kind);
        for (LockKind k : kinds)
            after.flags[size_t(k)] = false;
        const platform::BoundValues who { { QStringLiteral("computer"), computer } };
        // Giving up the share gives up the row with every flag on it.
        if (kind != LockKind::AccShare && after.holdsAny())
            m_db.execSQL(QStringLiteral("update ExclusiveLock set %1 where COMPUTERNOIP = :computer")
                             .arg(assignments(kinds, kFalse)),
                who);
        else
            m_db.execSQL(QStringLiteral("delete from ExclusiveLock where COMPUTERNOIP = :computer"), who);
        m_db.Commit();
        return true;
    } catch (...) {
        if (m_db.InTransaction())
            rollbackQuietly(m_db);
        throw;
    }
}

int ExclusiveLockStore::releaseAllOfInTransaction(const QString &computer)
{
    if (!m_db.InTransaction())
        throw platform::Exception(
            QStringLiteral("ExclusiveLockStore::releaseAllOfInTransaction: no open transaction"));
    // Taking a computer's rows away only ever frees others; it need not wait on shares.
    lockTable(LockKind::AccShare);
    return m_db.execSQL(QStringLiteral("delete from ExclusiveLock where COMPUTERNOIP = :computer"),
        { { QStringLiteral("computer"), computer } });
}

int ExclusiveLockStore::releaseAllOf(const QString &computer)
{
    m_db.StartTransaction();
    try {
        const int rows = releaseAllOfInTransaction(computer);
        m_db.Commit();
        return rows;
    } catch (...) {
        if (m_db.InTransaction())
            rollbackQuietly(m_db);
        throw;
    }
}

void ExclusiveLockStore::clearAll()
{
    m_db.StartTransaction();
    try {
        lockTable(LockKind::AccLock);
        m_db.execSQL(QStringLiteral("delete from ExclusiveLock"));
        m_db.Commit();
    } catch (...) {
        if (m_db.InTransaction())
            rollbackQuietly(m_db);
        throw;
    }
}

QList<LockRow> ExclusiveLockStore::rowsOfBook(int book) const
{
    return readRows(m_db, QStringLiteral("AccountbooksID = :book"), { { QStringLiteral("book"), book } });
}

std::optional<LockRow> ExclusiveLockStore::rowOf(const QString &computer) const
{
    const QList<LockRow> rows = readRows(
        m_db, QStringLiteral("COMPUTERNOIP = :computer"), { { QStringLiteral("computer"), computer } });
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace corelink
