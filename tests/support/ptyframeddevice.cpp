/*
 * Builds the endpoint with a handler that copies each answer of the link into a line output.
 */
#include "tests/support/ptyframeddevice.h"

namespace vt {

PtyFramedDevice::PtyFramedDevice()
    : line_([this](std::string_view in) {
          std::vector<PtyEndpoint::Output> out;
          for (auto& o : link_.Feed(in)) out.push_back({o.waitMs, std::move(o.bytes)});
          return out;
      }) {}

}  // namespace vt
