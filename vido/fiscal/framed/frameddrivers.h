#pragma once
// The program calls this once at start: it registers the driver classes of this folder
// with the driver registry, by class name ("TFpGaleb").

namespace vido {

void RegisterFramedDrivers();

}  // namespace vido
