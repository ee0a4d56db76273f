#pragma once
// Document numbers of the register: register code (3) + kind (3) + a six-digit number, the
// highest stored number of that firm, register and kind plus one.

#include <optional>
#include <string>

namespace vido {

// Document kinds.
inline constexpr const char* kVdRacun = "255";   // every register document
inline constexpr const char* kVdDnevni = "250";  // stored daily report

// The largest number a six-digit document number holds.
inline constexpr long kMaxDocNumber = 999999;

// objekat + vd + number left-padded with "0" to 6; nullopt past kMaxDocNumber or below 1.
std::optional<std::string> MakeDokId(const std::string& objekat, const std::string& vd,
                                     long number);

// The statement giving the highest stored number of a kind for a firm and register.
std::string MaxBrojSql(const std::string& kid, const std::string& objekat, const std::string& vd);

// The next number's document id on the default connection; nullopt (and the reason in
// *error) when the kind has no number left.
std::optional<std::string> NextDokId(const std::string& kid, const std::string& objekat,
                                     const std::string& vd, std::string* error = nullptr);

// "@R XXX-XXX-XXXXXX": the id as groups of 3, 3 and 6 characters joined by "-".
std::string DokIdPicture(const std::string& dokId);

}  // namespace vido
