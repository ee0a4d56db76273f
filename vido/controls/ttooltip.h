#pragma once
// Shows a part's tip text (platform::SetToolTipText) in a small window when the pointer
// has rested on it for more than a second, 8 px right of and 30 px below the pointer.
//
// Qt lets only the GUI thread touch widgets, so the polling runs on the GUI thread: an
// application event filter publishes the last event the program would see (mouse motion,
// clicks, keys, focus and wheel; Qt's internal paint and timer traffic is left out, so a
// repaint cannot hide the resting pointer), and a 0.1 s timer reads it and drives the tip.
// Parts are held by QPointer, so a part destroyed at any moment is simply gone. Times come
// from a monotonic clock (no midnight wrap).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace vido {

class TToolTip : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<double()>;  // seconds, monotonic

    // Created by the GUI thread; without a clock a steady clock is used.
    explicit TToolTip(Clock clock = {}, QObject* parent = nullptr);
    ~TToolTip() override;

    void Start();  // atStart + the polling timer
    void Stop();   // ends polling and hides a shown tip
    bool Running() const { return running_; }

    // One pass of the loop over an event: code (platform::xbeM_Motion, xbeP_Paint or any
    // other), the pointer in the part's coordinates (y upwards) and its global position
    // (Qt, y downwards) for the tip. The timer calls it with the last published event.
    void Pass(int code, QPoint pos, QWidget* part, QPoint globalPos);
    void Poll();

    void showTip();
    void hideTip();

    // State, for callers and tests.
    double nTipSensitivity = 1;
    QWidget* oLastMotionXBP() const { return lastMotion_; }
    QWidget* oLastTipXBP() const { return lastTip_; }
    QWidget* oBlockedXBP() const { return blocked_; }
    std::optional<double> nLastTipTime() const { return lastTipTime_; }
    bool lTipIsShown() const { return shown_; }
    QWidget* oTip() const { return tip_; }
    std::string TipText() const { return tipText_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void DisplayToolTip(QWidget* part);
    void PaintTheTip(const std::string& text);
    double Now() const { return clock_(); }

    Clock clock_;
    QTimer timer_;
    bool running_ = false;

    QPointer<QWidget> lastMotion_, lastTip_, blocked_;
    QPointer<QWidget> tip_;
    std::optional<double> lastTipTime_;
    std::optional<QPoint> lastMotionPos_;
    QPoint lastGlobal_;
    double restTimer_ = 0;
    bool shown_ = false;
    std::string tipText_;

    // The last event published by the event filter.
    struct Last {
        int code = 0;
        QPoint pos;
        QPoint global;
        QPointer<QWidget> part;
    } last_;
};

// A position in a part's coordinates (y upwards) -> desktop coordinates (y upwards).
QPoint CALCABSOLUTEPOSITION(QPoint pos, const QWidget* part);

}  // namespace vido
