#pragma once
// The Fp600 fiscal printer: the GpGaleb family's profile with the test article 65000, the
// articles below it deleted, new articles numbered from 1 and the day report's number read
// after the Z report. A rest is always paid, 0 too, and the close always sent.

#include <string>

#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/gpgaleb/gpgalebprofile.h"

namespace vido {

class TFp600 : public TFpGaleb {
public:
    static constexpr const char* kClassName = "TFp600";
    TFp600() : TFpGaleb(gpgaleb::Fp600Profile()) {}
    std::string ClassName() const override { return kClassName; }

    // 53 "P[-]n.nn" whatever the amount, then 56 whatever that gave; the close's result.
    bool RacunPlati(rt::Money amount) override;
};

}  // namespace vido
