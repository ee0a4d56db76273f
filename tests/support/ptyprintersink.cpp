/*
 * Records what the program writes. The endpoint's handler appends each batch under mu_ and wakes
 * any waiter on changed_. WaitFor and Settle read under that same lock.
 */
#include "tests/support/ptyprintersink.h"

#include <chrono>

namespace vt {

PtyPrinterSink::PtyPrinterSink()
    : line_([this](std::string_view in) {
          bool drop = false;
          {
              std::lock_guard lock(mu_);
              bytes_.append(in);
              // With DropAfter(10), batches of 6 and 6 bytes give 12 >= 10, so the line drops
              // after the second batch.
              drop = dropAfter_ > 0 && bytes_.size() >= dropAfter_;
          }
          // Waiters are notified after the lock is released. HangUp runs on the endpoint's own
          // thread, which HangUp allows.
          changed_.notify_all();
          if (drop) line_.HangUp();
          return std::vector<PtyEndpoint::Output>{};
      }) {}

void PtyPrinterSink::DropAfter(std::size_t bytes) {
    std::lock_guard lock(mu_);
    dropAfter_ = bytes;
}

std::string PtyPrinterSink::Bytes() const {
    std::lock_guard lock(mu_);
    return bytes_;
}

std::string PtyPrinterSink::WaitFor(std::size_t count, int ms) const {
    std::unique_lock lock(mu_);
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return bytes_.size() >= count; });
    return bytes_;
}

std::string PtyPrinterSink::Settle(int quietMs) const {
    std::unique_lock lock(mu_);
    // Each byte that arrives restarts the wait, so it returns only after a full quietMs with
    // nothing new.
    for (;;) {
        const std::size_t before = bytes_.size();
        changed_.wait_for(lock, std::chrono::milliseconds(quietMs),
                          [&] { return bytes_.size() != before; });
        if (bytes_.size() == before) return bytes_;
    }
}

}  // namespace vt
