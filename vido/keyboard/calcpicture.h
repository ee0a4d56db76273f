#pragma once
// The calculator's number texts: the picture for each count of decimals (all 14 characters
// wide) and the result text the equals key leaves in the entry. A number too wide for
// either keeps all its digits rather than being cut.

#include <string>

namespace vido {

// The picture for 0 to 4 decimals; a count outside that range gives the two-decimal one.
const std::string& CalcPicture(int decimals);
// v by the picture: commas only between digits, the minus just before the first digit.
std::string CalcFormat(double v, int decimals);
// v rounded to the decimals, right-aligned in 14 characters, without group separators.
std::string CalcResultText(double v, int decimals);

}  // namespace vido
