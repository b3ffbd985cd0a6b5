#pragma once

#include <QString>
#include <QStringList>

// What a register run did, job by job, and the one exit status that follows
// from it. Every way the run ends asks this record: a bill that was saved is a
// sold basket whatever came before or after it, and the status said in the log
// is the status the process ends with.

namespace posfront {

class RunOutcome
{
public:
    enum class Job { Download, Upload, Sell, Screenshot };
    enum class State { NotAsked, Asked, Done, Skipped, Failed };
    // What cut the run short, when something did; the first one stands.
    enum class Cut { None, Stop, Unanswered, LoginRefused, Fault };

    void ask(Job job) { m_state[int(job)] = State::Asked; }
    void set(Job job, State state) { m_state[int(job)] = state; }
    State state(Job job) const { return m_state[int(job)]; }
    // Any job asked: a run without one stays up until it is stopped, and a stop ends it with 0.
    bool unattended() const;

    void billSaved(const QString &savedBillLine) { m_savedBill = savedBillLine; }
    // "saved bill CODE (server)", empty while nothing is sold.
    const QString &savedBill() const { return m_savedBill; }
    bool sold() const { return !m_savedBill.isEmpty(); }

    void cut(Cut cut);
    Cut cutBy() const { return m_cut; }

    // 0 sold or every job done; 1 stopped, a job not done or a fault; 2 the login refused;
    // 3 a question nobody answers; 4 the basket refused or not paid, or the picture not saved.
    int status() const;
    // Fixes the status: what happens afterwards (the shut-down meeting a fault) is logged, never
    // changes it.
    int settle();
    bool settled() const { return m_settled >= 0; }

    // Where a stop between the jobs found the run, for the log: "before the unattended jobs
    // began", or what was done and what was not begun ("after --upload was done, before --sell began").
    QString whereStopped() const;

    // The jobs skipped beside a sold basket, for the log ("--upload skipped: off line").
    QStringList skippedJobs() const;

private:
    State m_state[4] = { State::NotAsked, State::NotAsked, State::NotAsked, State::NotAsked };
    QString m_savedBill;
    Cut m_cut = Cut::None;
    int m_settled = -1;
};

// The option that asks for the job ("--upload").
QString jobOption(RunOutcome::Job job);

} // namespace posfront
