/*
 * Turns the record of a run's jobs into one exit status and into wording for the log. The status
 * and the texts read the same per-job states, so they cannot disagree about a job. The status
 * follows the record as it changes until settle() freezes it.
 */
#include "pos/frontend/app/runoutcome.h"

namespace posfront {

namespace {

// Also the order in which the log texts name jobs. A job missing here would be overlooked by
// unattended() and by the last check in status().
constexpr RunOutcome::Job allJobs[] = { RunOutcome::Job::Download, RunOutcome::Job::Upload, RunOutcome::Job::Sell,
    RunOutcome::Job::Screenshot };

} // namespace

QString jobOption(RunOutcome::Job job)
{
    switch (job) {
    case RunOutcome::Job::Download:
        return QStringLiteral("--download");
    case RunOutcome::Job::Upload:
        return QStringLiteral("--upload");
    case RunOutcome::Job::Sell:
        return QStringLiteral("--sell");
    case RunOutcome::Job::Screenshot:
        return QStringLiteral("--screenshot");
    }
    return {};
}

bool RunOutcome::unattended() const
{
    for (const Job job : allJobs)
        if (state(job) != State::NotAsked)
            return true;
    return false;
}

void RunOutcome::cut(Cut cut)
{
    if (m_cut == Cut::None)
        m_cut = cut;
}

int RunOutcome::status() const
{
    if (settled())
        return m_settled;
    // A saved bill is a sold basket: any other status would have a script sell it again.
    if (sold())
        return 0;
    // A cut outranks the job states: a failed Sell followed by LoginRefused gives 2, not 4.
    switch (m_cut) {
    case Cut::LoginRefused:
        return 2;
    case Cut::Unanswered:
        return 3;
    case Cut::Stop:
        return unattended() ? 1 : 0;
    case Cut::Fault:
        return 1;
    case Cut::None:
        break;
    }
    // Must come before the loop, which would turn these failures into 1. A failed or skipped
    // Download or Upload does end as 1 there.
    if (state(Job::Sell) == State::Failed || state(Job::Screenshot) == State::Failed)
        return 4;
    for (const Job job : allJobs)
        if (state(job) != State::NotAsked && state(job) != State::Done)
            return 1;
    return 0;
}

int RunOutcome::settle()
{
    // Once settled, status() hands back the stored value, so a second call changes nothing.
    m_settled = status();
    return m_settled;
}

QString RunOutcome::whereStopped() const
{
    QStringList past;
    QStringList waiting;
    for (const Job job : allJobs) {
        switch (state(job)) {
        case State::Done:
            past << QStringLiteral("%1 was done").arg(jobOption(job));
            break;
        case State::Skipped:
            past << QStringLiteral("%1 was skipped off line").arg(jobOption(job));
            break;
        case State::Failed:
            past << QStringLiteral("%1 failed").arg(jobOption(job));
            break;
        case State::Asked:
            waiting << jobOption(job);
            break;
        case State::NotAsked:
            break;
        }
    }
    if (past.isEmpty())
        return QStringLiteral("before the unattended jobs began");
    // With Download done, Upload failed and Sell still asked: "after --download was done and
    // --upload failed, before --sell began".
    QString where = QStringLiteral("after ") + past.join(QStringLiteral(" and "));
    if (!waiting.isEmpty())
        where += QStringLiteral(", before %1 began").arg(waiting.join(QStringLiteral(" and ")));
    return where;
}

QStringList RunOutcome::skippedJobs() const
{
    QStringList said;
    for (const Job job : allJobs)
        if (state(job) == State::Skipped)
            said << QStringLiteral("%1 was skipped off line: run it again on line").arg(jobOption(job));
    return said;
}

} // namespace posfront
