#pragma once
// The Galeb 550: a TGpGaleb in every respect.

#include <string>

#include "vido/fiscal/gpgaleb/tgpgaleb.h"

namespace vido {

class TGpGaleb550 : public TGpGaleb {
public:
    static constexpr const char* kClassName = "TGpGaleb550";
    std::string ClassName() const override { return kClassName; }
};

}  // namespace vido
