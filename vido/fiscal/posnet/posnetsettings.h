#pragma once
// How long a PosNet driver waits, kept in the program's settings file (section "fiscal"):
// the three reports the device needs long for are awaited this many seconds before the
// cashier is asked whether to wait on, and the status byte this many seconds before the
// paper check gives up.

namespace vido::posnet {

inline constexpr const char* kReportWaitKey = "fiscal/posnet_report_wait_s";
inline constexpr const char* kStatusWaitKey = "fiscal/posnet_status_wait_s";
inline constexpr int kDefaultReportWait = 300;
inline constexpr int kDefaultStatusWait = 5;

// The settings in seconds; the default when one is missing or not a positive number.
int ReportWait();
int StatusWait();

}  // namespace vido::posnet
