#pragma once
// What answers a sound request frame of the framed protocol: each model of that family (one
// per command set) implements it, and the line side (FramedDeviceLink) feeds it.

#include <string>
#include <string_view>

namespace vt {

class FramedResponder {
public:
    virtual ~FramedResponder() = default;
    // One command: the reply's data; *status receives the six status bytes.
    virtual std::string Handle(int command, std::string_view data, std::string* status) = 0;
};

}  // namespace vt
