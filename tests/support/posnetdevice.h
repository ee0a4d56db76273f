#pragma once
// The model of an escape-framed (PosNet) fiscal printer, for tests: it answers each
// request through the handler registered for its two-character command, with a data reply
// or a "#Z" acknowledgement carrying a code, and the status query (byte 16) with its
// status byte. No I/O: PosNetDeviceLink behind a pseudo-terminal feeds it.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vido/fiscal/posnet/posnetframe.h"

namespace vt {

// A request as the device parsed it.
struct PosNetRequest {
    std::string command;
    vido::posnet::Params params;
    // "#t|1^": the command, then each parameter's text followed by its mark.
    std::string Text() const;
};

// A command's answer: fields of a data reply (reply command = the request's), or an
// acknowledgement "#Z" with the request's command and a code (0 = carried out).
struct PosNetAnswer {
    bool ack = true;
    int code = 0;
    vido::posnet::Params fields;
    bool silent = false;  // no reply at all

    static PosNetAnswer Ack(int code = 0) { return {true, code, {}}; }
    static PosNetAnswer Data(vido::posnet::Params fields) { return {false, 0, std::move(fields)}; }
    static PosNetAnswer Silence() { return {true, 0, {}, true}; }
};
using PosNetHandler = std::function<PosNetAnswer(const vido::posnet::Params& params)>;

class PosNetDevice {
public:
    // The device's code for a command it does not know, and for a frame whose checksum
    // is wrong.
    static constexpr int kUnknownCommand = 255;
    static constexpr int kBadChecksum = 2;

    // Takes over the command; a later call replaces the handler.
    void On(const std::string& command, PosNetHandler handler);
    // The reply frame to one sound request; "" for none.
    std::string Handle(const PosNetRequest& request);
    // The reply frame to a request whose checksum was wrong.
    std::string Refuse(const std::string& command, int code);
    // The bytes that answer the status query (one status byte by default: 0).
    void SetStatus(std::string bytes);
    // Answers for the next status queries, in order, before the bytes of SetStatus.
    void QueueStatus(std::vector<std::string> answers);
    std::string Status();

private:
    std::mutex mu_;
    std::map<std::string, PosNetHandler> handlers_;
    std::string status_ = std::string(1, '\0');
    std::deque<std::string> queued_;
};

// Parses a whole frame: false when it is none. checksumOk tells whether its digits match.
bool ParsePosNetFrame(const std::string& frame, PosNetRequest& request, bool& checksumOk);

}  // namespace vt
