#pragma once
// The receipt file of the drop-folder register: fixed text records, each ended by CR LF,
// the header "100", one article record "200" per line and the tender records "300".
// Numbers are zero-filled decimal digits of hundredths or thousandths, names fill 30
// characters. Pure text work; texts are UTF-8 here and become code page 852 when written.

#include <string>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"

namespace vido::colibri {

inline constexpr int kNameWidth = 30;

// One article record's values.
struct BonLine {
    std::string naziv;
    rt::Money cena;
    long long kol = 0;  // thousandths
    long long plu = 0;
    long long tarifa = 0;
};

struct BonPayment {
    rt::Money card{}, cheque{}, transfer{}, cash{};
};

// The text of the file, or what does not fit (text empty then).
struct Bon {
    std::string text;
    std::string refused;
};

// "<last five characters of the document id>.bon".
std::string BonName(const std::string& dokId);

// value zero-filled to width digits; "" when it is below 0 or too wide.
std::string Digits(long long value, int width);

// The name as the record carries it: control characters made blanks, cut or padded to 30.
std::string BonNaziv(const std::string& naziv);

// The whole file: date and time as the computer has them ("HH:MM:SS").
Bon BonText(const rt::Date& date, const std::string& time, const std::string& dokId,
            const std::vector<BonLine>& lines, const BonPayment& pay);

}  // namespace vido::colibri
