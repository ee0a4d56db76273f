#pragma once
// Watches for the report preview while a report runs: one look at once and then one a
// second for a top-level window of the given class and exact caption; the first one found
// is brought to the front and the watch ends. Window lookups belong to the GUI thread, so
// the passes run there, from the event loop the preview's modal loop keeps turning.

#include <memory>
#include <optional>
#include <string>

class QObject;

namespace vido {

class TRptThread {
public:
    TRptThread();
    ~TRptThread();  // stops the watch
    TRptThread(const TRptThread&) = delete;
    TRptThread& operator=(const TRptThread&) = delete;

    static std::unique_ptr<TRptThread> New() { return std::make_unique<TRptThread>(); }

    void Init() {}
    // Hundredths of a second between passes; none stops the watch after the current pass.
    void SetInterval(std::optional<int> hundredths);
    // Starts the passes with what Execute receives.
    void Start(const std::string& className, const std::string& caption);
    bool Active() const { return timer_ != 0 || firstPending_; }
    int Passes() const { return passes_; }

    // One look for the window.
    void Execute(const std::string& className, const std::string& caption);

private:
    void Pass();
    void StopTimer();

    std::unique_ptr<QObject> context_;  // ends pending passes with the object
    std::optional<int> interval_;
    std::string className_;
    std::string caption_;
    int timer_ = 0;
    bool firstPending_ = false;
    int passes_ = 0;
};

}  // namespace vido
