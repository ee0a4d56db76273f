#pragma once
// The P2DS model of the HCP fiscal printers: TFpHcp in every respect.

#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

class TFpHcpP2DS : public TFpHcp {
public:
    static constexpr const char* kClassName = "TFpHcpP2DS";
    std::string ClassName() const override { return kClassName; }

    // The configured port, speed and alphabet hold for this model as for TFpHcp.
    void Init(const FpArgs& args) override { TFpHcp::Init(args); }
};

}  // namespace vido
