/*
 * Routes each request to the handler registered for its command byte and logs that byte; a command
 * with no handler answers kUnknownCommand.
 */
#include "tests/support/hcpdevice.h"

#include <utility>

#include "vido/fiscal/hcp/hcpframe.h"

namespace vt {

void HcpDevice::On(int command, HcpHandler handler) {
    std::lock_guard lock(mu_);
    handlers_[command] = std::move(handler);
}

std::string HcpDevice::Handle(int command, std::string_view params) {
    HcpHandler handler;
    {
        std::lock_guard lock(mu_);
        commands_.push_back(command);
        auto it = handlers_.find(command);
        if (it != handlers_.end()) handler = it->second;
    }
    // The handler runs after the lock is released, so it may call On or Commands without
    // deadlocking.
    HcpAnswer answer = handler ? handler(params) : HcpAnswer{{}, kUnknownCommand};
    if (answer.error > 0) return {vido::hcp::kErrorMark, char(answer.error)};
    return char(command) + answer.data;
}

std::vector<int> HcpDevice::Commands() const {
    std::lock_guard lock(mu_);
    return commands_;
}

}  // namespace vt
