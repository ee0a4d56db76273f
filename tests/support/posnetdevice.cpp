/*
 * Simulates a PosNet device for tests. Handlers registered per command build answers, and Handle
 * turns them into packed reply frames or acknowledgement refusals. Status returns queued answers
 * one by one before falling back to a fixed status, and ParsePosNetFrame splits an incoming frame
 * into a command and marked parameters. A mutex guards the handlers and the status so they can be
 * used from several threads.
 */
#include "tests/support/posnetdevice.h"

#include <utility>

namespace vt {

namespace posnet = vido::posnet;

std::string PosNetRequest::Text() const {
    std::string out = command;
    for (const auto& p : params) out += "|" + p.text + p.mark;
    return out;
}

void PosNetDevice::On(const std::string& command, PosNetHandler handler) {
    std::lock_guard lock(mu_);
    handlers_[command] = std::move(handler);
}

std::string PosNetDevice::Handle(const PosNetRequest& request) {
    PosNetHandler handler;
    {
        std::lock_guard lock(mu_);
        auto it = handlers_.find(request.command);
        // The handler is copied out so it runs without the lock held.
        if (it != handlers_.end()) handler = it->second;
    }
    if (!handler) return Refuse(request.command, kUnknownCommand);
    PosNetAnswer answer = handler(request.params);
    if (answer.silent) return "";
    if (answer.ack) return Refuse(request.command, answer.code);
    return posnet::MsgPack(request.command, answer.fields);
}

std::string PosNetDevice::Refuse(const std::string& command, int code) {
    return posnet::MsgPack(posnet::kAckCommand, {{command, "*"}, {std::to_string(code), "^"}});
}

void PosNetDevice::SetStatus(std::string bytes) {
    std::lock_guard lock(mu_);
    status_ = std::move(bytes);
}

void PosNetDevice::QueueStatus(std::vector<std::string> answers) {
    std::lock_guard lock(mu_);
    queued_.assign(answers.begin(), answers.end());
}

std::string PosNetDevice::Status() {
    std::lock_guard lock(mu_);
    // Queued answers are served once each, in order; after them the fixed status is returned.
    if (queued_.empty()) return status_;
    std::string next = queued_.front();
    queued_.pop_front();
    return next;
}

bool ParsePosNetFrame(const std::string& frame, PosNetRequest& request, bool& checksumOk) {
    if (frame.size() < 8 || frame.compare(0, 2, posnet::kFrameStart) != 0 ||
        frame.compare(frame.size() - 2, 2, posnet::kEndMark) != 0)
        return false;
    checksumOk = posnet::ChecksumOk(frame);
    request.command = frame.substr(2, 2);
    request.params.clear();
    std::string text;
    // After the two start bytes and two command bytes, the last four bytes, ending in the end
    // mark, are kept out of the parameters.
    for (char c : frame.substr(4, frame.size() - 8)) {
        // Bytes 10, 31 and 9 end a parameter and become its mark "*", "^" or "@"; other bytes
        // build its text.
        const char* mark = c == 10 ? "*" : c == 31 ? "^" : c == 9 ? "@" : nullptr;
        if (!mark) {
            text += c;
            continue;
        }
        request.params.push_back({text, mark});
        text.clear();
    }
    return true;
}

}  // namespace vt
