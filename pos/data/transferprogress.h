#pragma once

#include <QString>

// How a base-data download or a bill upload shows where it is. The transfer
// classes need no window: they report here, and a form (or the sale window's
// message panel) shows it. Everything is called on the window thread.

namespace posdata {

class TransferProgress
{
public:
    virtual ~TransferProgress();

    // Shows the display with its main line ("正在提交数据，请稍候。。。", a download step).
    virtual void showMessage(const QString &message) { (void)message; }
    // The second line: what is being sent or copied right now.
    virtual void setDetail(const QString &detail) { (void)detail; }
    virtual void setMaximum(int maximum) { (void)maximum; }
    virtual void setPosition(int position) { (void)position; }
    virtual void hidePanel() {}
    // Called between steps so the window repaints and keeps answering. With
    // userInput false only painting, timers and sockets run: the caller holds a
    // transaction that the cashier's keys must not reach.
    virtual void processEvents(bool userInput) { (void)userInput; }
};

// The display used when a caller gives none: shows nothing.
TransferProgress &noTransferProgress();

} // namespace posdata
