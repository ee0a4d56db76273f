#pragma once
// The Gen200 fiscal printer: TFpGaleb in every respect but the daily report, whose day-sums
// reply keeps the cheque and card totals in each other's fields.

#include "vido/fiscal/framed/tfpgaleb.h"

namespace vido {

class TFpGen200 : public TFpGaleb {
public:
    static constexpr const char* kClassName = "TFpGen200";
    std::string ClassName() const override { return kClassName; }

protected:
    bool DayRep() override;
};

}  // namespace vido
