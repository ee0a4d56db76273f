#pragma once
// The program calls this once at start: it registers the driver classes of this folder
// with the driver registry, by class name ("TFpLink").

namespace vido {

void RegisterLinkDrivers();

}  // namespace vido
