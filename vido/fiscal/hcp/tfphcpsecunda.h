#pragma once
// The Secunda model of the HCP fiscal printers: a narrower print line, so its header and
// sale-line commands are its own; everything else is TFpHcp's.

#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

class TFpHcpSecunda : public TFpHcp {
public:
    static constexpr const char* kClassName = "TFpHcpSecunda";
    std::string ClassName() const override { return kClassName; }

    // The configured port, speed and alphabet hold for this model as for TFpHcp.
    void Init(const FpArgs& args) override { TFpHcp::Init(args); }
};

}  // namespace vido
