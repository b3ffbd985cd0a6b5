/*
 * Checks that silencing a data set takes its event handlers away and disables its controls, and
 * that waking it restores both. Silences nest like a stack: each one saves the handlers it finds,
 * and each wake-up restores the most recent set. The fixture logs its events, so an empty log
 * after a post proves the silence.
 */
#include "corelink/datasetsilence.h"
#include "platform/db/memdataset.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace corelink;
using platform::DataSet;
using platform::MemDataSet;

namespace {

class SilenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addField(QStringLiteral("Code"), platform::ftString, 10);
        ds.CreateDataSet();
        ds.AfterPost = [this](DataSet &) { log << QStringLiteral("post"); };
        ds.AfterScroll = [this](DataSet &) { log << QStringLiteral("scroll"); };
    }

    void postOne()
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("x"));
        ds.Post();
    }

    MemDataSet ds;
    QStringList log;
};

TEST_F(SilenceTest, NestedSilencesUnwindToTheFirstHandlers)
{
    SilenceDataSet(ds);
    // Assigned while already silenced, so the second silence saves this handler and the first
    // wake-up brings it back, not the original.
    ds.AfterPost = [this](DataSet &) { log << QStringLiteral("inner"); };
    SilenceDataSet(ds);
    EXPECT_TRUE(ds.ControlsDisabled());
    EXPECT_EQ(SilenceDepth(ds), 2);
    postOne();
    EXPECT_TRUE(log.isEmpty());

    WakeUpDataSet(ds);
    postOne();
    EXPECT_EQ(log, QStringList { QStringLiteral("inner") });
    // One silence is still open, so the controls stay disabled although a handler runs again.
    EXPECT_TRUE(ds.ControlsDisabled());

    log.clear();
    WakeUpDataSet(ds);
    postOne();
    EXPECT_TRUE(log.contains(QStringLiteral("post")));
    EXPECT_FALSE(log.contains(QStringLiteral("inner")));
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(SilenceDepth(ds), 0);
}

TEST_F(SilenceTest, OnlyTheChosenEventsAreSilenced)
{
    TSilenceEvents events;
    events.set(seAfterPost);
    SilenceDataSet(ds, events);
    postOne();
    EXPECT_FALSE(log.contains(QStringLiteral("post")));
    // Only the chosen handler is removed; the others stay assigned.
    EXPECT_TRUE(static_cast<bool>(ds.AfterScroll));
    WakeUpDataSet(ds);
    EXPECT_TRUE(static_cast<bool>(ds.AfterPost));
}

TEST_F(SilenceTest, WakingADataSetThatIsNotSilencedChangesNothing)
{
    // Silencing a second data set shows that the depth is kept per data set: waking ds must not
    // use up the silence of other.
    MemDataSet other;
    SilenceDataSet(other);
    WakeUpDataSet(ds);
    EXPECT_TRUE(static_cast<bool>(ds.AfterPost));
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(SilenceDepth(other), 1);
    WakeUpDataSet(other);
}

} // namespace
