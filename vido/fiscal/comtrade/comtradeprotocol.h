#pragma once
// The exchange-folder protocol of the device program: command texts, request-file names
// and layout, the XML data files, the character map and the result codes. Pure text
// work; texts are UTF-8 here and become code page 852 only when written.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"

namespace vido::comtrade {

inline constexpr const char* kDefaultFolder = "C:\\FisCtt";
inline constexpr const char* kCommandFile = "MainIn.Dat";
inline constexpr const char* kAnswerFile = "MainOut.Dat";
inline constexpr const char* kArticlesFile = "Artikli.Xml";
inline constexpr const char* kReadFile = "ArtikliRead.Xml";
inline constexpr const char* kOk = "0";
inline constexpr int kNameWidth = 28;
inline constexpr const char* kTestName = "**** TEST ARTIKAL ****";
inline constexpr const char* kTestPlu = "999999";
// Told in place of sending while the program has not answered an earlier request, with
// what ends the wait.
inline constexpr const char* kBusy =
    "Program uredjaja jos nije odgovorio na prethodni zahtev.\r\nNista nije poslato. "
    "Sacekajte odgovor, ili zavrsite racun koji ga ceka (End), pa ponovite.";
// The command that issues the receipt.
inline constexpr const char* kReceiptCommand = "2";

// "1" for 9600, "2" for 19200, "3" for 38400, "4" for 57600, "1" for any other rate.
std::string RateCode(double baud);
// "0_" + port + "_" + rate code.
std::string OpenCommand(long long port, double baud);
// "d_" + from + "_" + to, each as ddmmyy (six blanks for an empty date).
std::string PeriodCommand(const rt::Date& from, const rt::Date& to);
std::string DdMmYy(const rt::Date& d);

// "MainIn.Dat" for "CMD" in any case, otherwise the name unchanged.
std::string RequestFileName(std::string_view name);
// Every CR LF standing right before "</" removed, left to right without overlap.
std::string JoinClosingTags(std::string_view text);

// Find and replacement pairs: the five characters XML reserves become blanks, the
// Serbian letters plain ones.
using CharMap = std::vector<std::pair<std::string, std::string>>;
CharMap CharacterMap();
std::string FormatTxt(const CharMap& map, std::string_view text);

// The data file of that root ("Artikli") around the records, each a line of its own.
std::string Envelope(std::string_view root, const std::vector<std::string>& records);
// One device article of Artikli.Xml; name as FormatTxt made it, cut or padded to width.
std::string ArticleRecord(std::string_view name, rt::Money price, long long vat,
                          std::string_view unit, long long plu, int width = kNameWidth);
// Artikli.Xml with the one test article, Vat 3 for a VAT payer, 0 otherwise.
std::string TestArticlesXml(bool vatPayer);

// The message of a result code (blanks around it ignored); unknown codes name the code.
std::string ResultText(std::string_view code);

}  // namespace vido::comtrade
