#pragma once
// The GpGaleb fiscal printers on the framed serial protocol: the framed printers' commands,
// receipt and reports with this family's profile. A rest is paid with the payment command
// as given, a negative one too.

#include <string>

#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/gpgaleb/gpgalebprofile.h"

namespace vido {

class TGpGaleb : public TFpGaleb {
public:
    static constexpr const char* kClassName = "TGpGaleb";
    TGpGaleb() : TGpGaleb(gpgaleb::GpGalebProfile()) {}
    std::string ClassName() const override { return kClassName; }

    // Cash of that amount (none for 0), then the close.
    bool RacunPlati(rt::Money amount) override;

protected:
    explicit TGpGaleb(framed::Profile profile) : TFpGaleb(std::move(profile)) {}
};

}  // namespace vido
