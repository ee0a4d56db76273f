/*
 * Runs the passes on the GUI thread, from a zero-delay single shot and a repeating platform timer,
 * both tied to context_. Finding the window clears the interval, which ends the watch.
 */
#include "vido/shell/rptthread.h"

#include <QObject>
#include <QTimer>

#include "platform/gui/app.h"
#include "vido/shell/winapi.h"

namespace vido {

TRptThread::TRptThread() : context_(std::make_unique<QObject>()) {}

TRptThread::~TRptThread() { StopTimer(); }

void TRptThread::StopTimer() {
    if (timer_) platform::StopTimerEvent(timer_);
    timer_ = 0;
}

void TRptThread::SetInterval(std::optional<int> hundredths) {
    interval_ = hundredths;
    // No interval, or one of zero or less, stops the timer and cancels a first pass still queued.
    if (!hundredths || *hundredths <= 0) {
        StopTimer();
        firstPending_ = false;
        return;
    }
    // Only a running timer restarts at the new rate; before Start the interval is just stored.
    if (timer_) {
        StopTimer();
        timer_ = platform::SetTimerEvent(
            *hundredths, [this] { Pass(); }, context_.get());
    }
}

void TRptThread::Start(const std::string& className, const std::string& caption) {
    className_ = className;
    caption_ = caption;
    // Without a positive interval, Start only records the window to look for.
    if (!interval_ || *interval_ <= 0) return;
    StopTimer();
    firstPending_ = true;
    QTimer::singleShot(0, context_.get(), [this] {
        // The queued single shot cannot be withdrawn, so SetInterval cancels it through
        // firstPending_.
        if (!firstPending_) return;
        firstPending_ = false;
        Pass();
    });
    timer_ = platform::SetTimerEvent(
        *interval_, [this] { Pass(); }, context_.get());
}

void TRptThread::Pass() {
    ++passes_;
    Execute(className_, caption_);
}

void TRptThread::Execute(const std::string& className, const std::string& caption) {
    long handle = APIFINDWINDOW(className, caption);
    if (handle == 0) return;
    APISETFOREGROUNDWINDOW(handle);
    // Clearing the interval stops the timer and any first pass still queued.
    SetInterval(std::nullopt);
}

}  // namespace vido
