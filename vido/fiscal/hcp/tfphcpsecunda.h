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

protected:
    using TFpHcp::SetAdv;
    // Header text centred in 20 characters.
    bool SetAdv(std::vector<hcp::HeaderLine>& lines) override;
    // From 10 on the model takes a quantity as a line of its whole units and one of its
    // thousandths; the second goes only when the first was taken.
    bool TrsLine(long long plu, double quantity) override;
    std::vector<long long> SaleParts(double quantity) const override;
};

}  // namespace vido
