#pragma once
// The program calls this once at start: it registers the driver classes of this folder
// with the driver registry, by class name ("TFpColibri").

namespace vido {

void RegisterColibriDrivers();

}  // namespace vido
