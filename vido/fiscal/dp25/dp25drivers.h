#pragma once
// The program calls this once at start: it registers the DP 25 driver class with the
// driver registry, by class name ("TFpDp25").

namespace vido {

void RegisterDp25Drivers();

}  // namespace vido
