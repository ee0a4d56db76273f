/*
 * Builds the register's receipt text record by record, zero-filling each number to its field
 * width. BonText writes the header, one article record per line and one tender record per positive
 * payment kind. Fields.Add notes the first field that does not fit, named for the cashier. Once
 * any field is refused, the text is dropped and only that refusal comes back.
 */
#include "vido/fiscal/colibri/colibribon.h"

#include "runtime/text.h"

namespace vido::colibri {

namespace {

constexpr const char* kCrLf = "\r\n";

// The first field that does not fit, named for the cashier.
struct Fields {
    std::string text;
    std::string refused;
    void Add(long long value, int width, const std::string& what) {
        const std::string digits = Digits(value, width);
        // Only the first refusal is kept, and the refused field adds nothing to a text that is
        // discarded anyway.
        if (digits.empty() && refused.empty()) refused = what;
        text += digits;
    }
};

std::string TwoDigits(int n) { return Digits(n, 2); }

}  // namespace

std::string BonName(const std::string& dokId) { return rt::Right(dokId, 5) + ".bon"; }

std::string Digits(long long value, int width) {
    if (value < 0) return "";
    std::string digits = std::to_string(value);
    // Example: 1234 at width 3 has four digits and gives ""; at width 6 it gives "001234".
    if (long(digits.size()) > width) return "";
    return std::string(std::size_t(width) - digits.size(), '0') + digits;
}

std::string BonNaziv(const std::string& naziv) {
    std::string clean = naziv;
    // The cast keeps bytes of multibyte UTF-8 characters at 128 and above, so only bytes below 32
    // and 127 turn into blanks.
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return rt::PadR(rt::Left(clean, kNameWidth), kNameWidth);
}

Bon BonText(const rt::Date& date, const std::string& time, const std::string& dokId,
            const std::vector<BonLine>& lines, const BonPayment& pay) {
    Fields f;
    const std::string hms = rt::StrTran(time, ":", "");
    f.text = "100" + TwoDigits(date.Day()) + TwoDigits(date.Month()) + Digits(date.Year(), 4) +
             rt::PadL(rt::Left(hms, 6), 6, U'0') + rt::Right(dokId, 5) + "01" + kCrLf;
    for (const BonLine& line : lines) {
        const std::string what = " artikla " + rt::AllTrim(line.naziv);
        f.text += "200" + BonNaziv(line.naziv);
        f.Add(line.cena.Para(), 8, "Cena" + what);
        f.Add(line.kol, 8, "Kolicina" + what);
        f.text += "00";
        f.Add(line.plu, 13, "Sifra" + what);
        f.Add(line.tarifa, 2, "Poreska grupa" + what);
        f.text += kCrLf;
    }
    // Card comes first, then cheque and transfer summed under one code, then cash; an amount of
    // zero or below gets no record.
    const std::pair<rt::Money, const char*> tenders[] = {
        {pay.card, "02"}, {pay.cheque + pay.transfer, "01"}, {pay.cash, "00"}};
    for (const auto& [amount, code] : tenders) {
        if (amount <= rt::Money()) continue;
        f.text += "300";
        f.Add(amount.Para(), 8, "Iznos placanja");
        f.text += std::string(code) + kCrLf;
    }
    if (!f.refused.empty()) return {"", f.refused + " ne staje u racun kase."};
    return {f.text, ""};
}

}  // namespace vido::colibri
