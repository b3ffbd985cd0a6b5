#pragma once

// Shared by the transfer tests: a register started on line against the demo
// account book, and a progress display that records what it was shown.

#include "posdatatest.h"

#include "pos/data/computernoinfo.h"
#include "pos/data/dtmdstartup.h"
#include "pos/data/posglobals.h"
#include "pos/data/transferprogress.h"

#include "platform/ui/dialoganswerer.h"

#include <QSqlQuery>
#include <functional>

namespace transfertest {

class RecordingProgress : public posdata::TransferProgress
{
public:
    QStringList messages;
    QStringList details;
    int maximum = -1;
    QList<int> positions;
    int hidden = 0;
    int breaths = 0;
    // Runs where the window would process its events.
    std::function<void(bool userInput)> onProcessEvents;

    void showMessage(const QString &message) override { messages << message; }
    void setDetail(const QString &detail) override { details << detail; }
    void setMaximum(int value) override { maximum = value; }
    void setPosition(int position) override { positions << position; }
    void hidePanel() override { ++hidden; }
    void processEvents(bool userInput) override
    {
        ++breaths;
        if (onProcessEvents)
            onProcessEvents(userInput);
    }
};

inline QVariant scalar(platform::Database &db, const QString &sql, const platform::BoundValues &params = {})
{
    QSqlQuery q = db.run(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

inline int countRows(platform::Database &db, const QString &table, const QString &where = QString())
{
    return scalar(db, QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .toInt();
}

// The boxes shown so far, as (text, icon flags).
inline QList<QPair<QString, unsigned>> boxes(const platform::ScriptedAnswerer &answers)
{
    QList<QPair<QString, unsigned>> shown;
    for (const platform::DialogRequest &r : answers.calls()) {
        if (r.kind == platform::DialogKind::MessageBox)
            shown << qMakePair(r.text, r.flags & 0xF0u);
    }
    return shown;
}

// Till 001 of branch 1 and store 1, started on line with the local database created.
class StartedTransferTest : public posdatatest::RegisterTest
{
protected:
    void SetUp() override
    {
        RegisterTest::SetUp();
        posdata::ResetComputerNoInfo(posdata::ComputerNoInfo);
        m_module = startUp();
        ASSERT_TRUE(m_module->started());
        posdata::ComputerNoInfo.ComputerNoID = 1;
        posdata::ComputerNoInfo.FilialeID = 1;
        posdata::ComputerNoInfo.StoreID = 1;
        answers.clear();
        answers.setAutoConfirm(true);
    }
    void TearDown() override
    {
        m_module.reset();
        posdata::ResetComputerNoInfo(posdata::ComputerNoInfo);
        RegisterTest::TearDown();
    }

    posdata::TDtMdStartUp &module() { return *m_module; }
    platform::Database &server() { return m_module->DbServer; }
    platform::Database &local() { return m_module->DBLocal; }

    RecordingProgress progress;

private:
    std::unique_ptr<posdata::TDtMdStartUp> m_module;
};

} // namespace transfertest
