#pragma once
// Acts once while the program waits on its device: the first time the device wait's window
// is up (and `also` holds, when given), `then` runs, from the wait's own event processing. A
// test acts on that event, not after a time.

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

#include "tests/support/waitwatch.h"

namespace vt {

class WhenWaitShown {
public:
    explicit WhenWaitShown(std::function<void()> then, std::function<bool()> also = {})
        : then_(std::move(then)), also_(std::move(also)) {
        QObject::connect(&look_, &QTimer::timeout, [this] {
            if (done_ || !WaitWatch::Window() || (also_ && !also_())) return;
            done_ = true;
            look_.stop();
            then_();
        });
        look_.start(10);
    }
    WhenWaitShown(const WhenWaitShown&) = delete;
    WhenWaitShown& operator=(const WhenWaitShown&) = delete;

    bool Done() const { return done_; }

private:
    std::function<void()> then_;
    std::function<bool()> also_;
    QTimer look_;
    bool done_ = false;
};

}  // namespace vt
