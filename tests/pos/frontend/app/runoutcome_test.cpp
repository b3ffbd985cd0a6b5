// The exit status of a register run, from what its jobs came to and what cut it short.
#include "pos/frontend/app/runoutcome.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using posfront::RunOutcome;
using Job = RunOutcome::Job;
using State = RunOutcome::State;
using Cut = RunOutcome::Cut;

// One row of the status table. The test applies the jobs in the order listed, then the saved bill
// if there is one, then the cut, and compares the number the run would exit with.
struct Case
{
    const char *name;
    // The list only views an array that lives as long as the table it was written in. Copying a
    // Case copies the view and not the pairs, so the rows are read in place by reference.
    std::initializer_list<std::pair<Job, State>> jobs;
    // Kept apart from the state of Job::Sell, because a bill can be saved while the sale still
    // stands at Asked. The row with a fault during the sale has exactly that and expects 0.
    bool sold;
    Cut cut;
    int status;
};

TEST(RunOutcome, TheStatusFollowsFromWhatTheRunDid)
{
    // A saved bill gives 0 in each row that has one, whatever was skipped, failed or cut
    // afterwards. Without a bill, a failed sale outranks a skipped upload: the upload alone would
    // give 1, the two together give 4. A refused login gives 2, and a question nobody answered
    // gives 3 when no job was asked for.
    const Case cases[] = {
        { "no job, stopped", {}, false, Cut::Stop, 0 },
        { "no job, a question", {}, false, Cut::Unanswered, 3 },
        { "download done", { { Job::Download, State::Done } }, false, Cut::None, 0 },
        { "download skipped", { { Job::Download, State::Skipped } }, false, Cut::None, 1 },
        { "upload failed", { { Job::Upload, State::Failed } }, false, Cut::None, 1 },
        { "sold, upload skipped", { { Job::Upload, State::Skipped }, { Job::Sell, State::Done } }, true, Cut::None, 0 },
        { "sold, both skipped",
            { { Job::Download, State::Skipped }, { Job::Upload, State::Skipped }, { Job::Sell, State::Done } }, true,
            Cut::None, 0 },
        { "not paid, upload skipped", { { Job::Upload, State::Skipped }, { Job::Sell, State::Failed } }, false, Cut::None, 4 },
        { "picture not saved", { { Job::Screenshot, State::Failed } }, false, Cut::None, 4 },
        { "sold, picture not saved", { { Job::Sell, State::Done }, { Job::Screenshot, State::Failed } }, true, Cut::None, 0 },
        { "sale asked, stopped before it", { { Job::Sell, State::Asked } }, false, Cut::Stop, 1 },
        { "sold, then stopped", { { Job::Sell, State::Done } }, true, Cut::Stop, 0 },
        { "sold, then a question", { { Job::Sell, State::Done } }, true, Cut::Unanswered, 0 },
        { "sold, saved before a fault cut the sale", { { Job::Sell, State::Asked } }, true, Cut::Fault, 0 },
        { "login refused", { { Job::Sell, State::Asked } }, false, Cut::LoginRefused, 2 },
        { "sale asked, never reached", { { Job::Sell, State::Asked } }, false, Cut::None, 1 },
        { "a start fault", { { Job::Download, State::Asked } }, false, Cut::Fault, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome o;
        for (const auto &[job, state] : c.jobs)
            o.set(job, state);
        if (c.sold)
            o.billSaved(QStringLiteral("saved bill 26121701001010010001 (local)"));
        // Called for Cut::None as well, which has to count as no cut: a sale still at Asked then
        // gives 1.
        o.cut(c.cut);
        EXPECT_EQ(o.status(), c.status);
    }
}

// What cut the run first stands, and a status once said is the one given: a fault while the
// register closes does not change it.
TEST(RunOutcome, TheFirstCutAndTheSettledStatusStand)
{
    RunOutcome refused;
    refused.set(Job::Sell, State::Failed);
    // settle() returns the status and fixes it. The Unanswered cut that follows would give 3 on a
    // run without jobs, yet the status stays 4.
    EXPECT_EQ(refused.settle(), 4);
    refused.cut(Cut::Unanswered);
    EXPECT_EQ(refused.status(), 4);

    RunOutcome stopped;
    stopped.set(Job::Sell, State::Asked);
    stopped.cut(Cut::Stop);
    stopped.cut(Cut::Unanswered);
    EXPECT_EQ(stopped.cutBy(), Cut::Stop);
    // Reading status() does not fix it as settle() does: the same object says 1 here and 0 once
    // the bill is saved.
    EXPECT_EQ(stopped.status(), 1);
    // A bill saved while the stop waited for the sale: sold.
    stopped.billSaved(QStringLiteral("saved bill 26121701001010010002 (server)"));
    EXPECT_EQ(stopped.status(), 0);
}

TEST(RunOutcome, EachSkippedJobIsNamed)
{
    RunOutcome o;
    o.set(Job::Download, State::Skipped);
    o.set(Job::Upload, State::Done);
    o.set(Job::Sell, State::Done);
    // Only the download was skipped, so the list has one entry; the jobs at Done add none.
    EXPECT_EQ(o.skippedJobs(), QStringList { QStringLiteral("--download was skipped off line: run it again on line") });
    EXPECT_TRUE(o.unattended());
    EXPECT_FALSE(RunOutcome().unattended());
}

// A stop between the jobs is logged as where it found the run: before, a stop after the upload
// was logged "stopped before the unattended jobs began".
TEST(RunOutcome, AStopBetweenTheJobsSaysWhatWasDoneAndWhatWasNotBegun)
{
    const struct
    {
        const char *name;
        std::initializer_list<std::pair<Job, State>> jobs;
        const char *where;
    } cases[] = {
        { "nothing begun", { { Job::Upload, State::Asked }, { Job::Sell, State::Asked } }, "before the unattended jobs began" },
        { "upload done", { { Job::Upload, State::Done }, { Job::Sell, State::Asked } }, "after --upload was done, before --sell began" },
        { "download skipped, upload done",
            { { Job::Download, State::Skipped }, { Job::Upload, State::Done }, { Job::Sell, State::Asked },
                { Job::Screenshot, State::Asked } },
            "after --download was skipped off line and --upload was done, before --sell and --screenshot began" },
        { "upload alone, done", { { Job::Upload, State::Done } }, "after --upload was done" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome o;
        for (const auto &[job, state] : c.jobs)
            o.set(job, state);
        // The phrase is built from the states at the time of the stop: finished and skipped jobs
        // go after "after", those still at Asked after "before". With nothing left at Asked the
        // second half is dropped, as in the last row.
        o.cut(Cut::Stop);
        EXPECT_EQ(o.whereStopped(), QString::fromLatin1(c.where));
    }
}

} // namespace
