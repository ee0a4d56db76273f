#pragma once
// How long one read of an HCP driver waits for bytes, kept in the program's settings file
// (section "fiscal"). A wait ends after 20 reads that brought nothing, so the default lets
// a device printing a long report about ten seconds.

namespace vido::hcp {

inline constexpr const char* kReadWaitKey = "fiscal/hcp_read_wait_ms";
inline constexpr int kDefaultReadWait = 500;

// The setting in milliseconds; the default when it is missing or not a positive number.
int ReadWait();

}  // namespace vido::hcp
