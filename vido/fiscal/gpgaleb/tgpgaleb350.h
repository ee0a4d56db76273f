#pragma once
// The Galeb 350: a TGpGaleb whose test article is 10000 and whose day-sums reply (110) has
// six fields, the card and cheque totals in the third and fourth.

#include <string>

#include "vido/fiscal/gpgaleb/tgpgaleb.h"

namespace vido {

class TGpGaleb350 : public TGpGaleb {
public:
    static constexpr const char* kClassName = "TGpGaleb350";
    TGpGaleb350() : TGpGaleb(gpgaleb::GpGaleb350Profile()) {}
    std::string ClassName() const override { return kClassName; }
};

}  // namespace vido
