#pragma once
// The program calls this once at start: it registers the driver classes of this folder
// with the driver registry ("TGpGaleb", "TGpGaleb550", "TGpGaleb350", "TFp600").

namespace vido {

void RegisterGpGalebDrivers();

}  // namespace vido
