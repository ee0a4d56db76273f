#pragma once
// How long the exchange-folder driver waits for the device program's answer before it
// asks the cashier whether to wait on, kept in the program's settings file (section
// "fiscal").

namespace vido::comtrade {

inline constexpr const char* kAnswerLimitKey = "fiscal/comtrade_answer_limit_s";
inline constexpr int kDefaultAnswerLimit = 60;

// The setting in milliseconds; the default when it is missing or not a positive number.
int AnswerLimitMs();

}  // namespace vido::comtrade
