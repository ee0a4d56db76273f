#pragma once
// A simulated serial printer behind a pseudo-terminal: it records every byte the program
// sends and answers nothing. It can refuse the open (the port held elsewhere) and drop the
// line once a number of bytes has come.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

#include "tests/support/ptyendpoint.h"

namespace vt {

class PtyPrinterSink {
public:
    PtyPrinterSink();

    bool IsValid() const { return line_.IsValid(); }
    // The terminal the program opens as its serial port.
    const std::string& Path() const { return line_.Path(); }

    // While on, the program's open of the port fails.
    bool RefuseOpen(bool on) { return line_.HoldPort(on); }
    // Drops the line as soon as this many bytes (or more) have come.
    void DropAfter(std::size_t bytes);

    // Every byte received so far.
    std::string Bytes() const;
    // Waits until at least `count` bytes have come or `ms` ran out; then Bytes().
    std::string WaitFor(std::size_t count, int ms = 5000) const;
    // Waits until nothing has come for `quietMs`; then Bytes(). For checking that nothing
    // (or nothing more) arrives.
    std::string Settle(int quietMs = 300) const;

private:
    mutable std::mutex mu_;
    mutable std::condition_variable changed_;
    std::string bytes_;
    std::size_t dropAfter_ = 0;  // 0: never
    PtyEndpoint line_;           // last: its thread stops before the record goes
};

}  // namespace vt
