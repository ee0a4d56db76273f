#pragma once
// The program calls this once at start: it registers the driver class of this folder with
// the driver registry, by class name ("TFpPosNet").

namespace vido {

void RegisterPosNetDrivers();

}  // namespace vido
