/*
 * Builds the pro-forma printout as one text: a centred title and document id, then date and time,
 * then each document line as a numbered name line, a quantity x price = amount line and a blank
 * line, and finally the summed total and a closing mark. Every line is padded or centred to the 30
 * columns.
 */
#include "vido/fiscal/nonfiscal/nfprintout.h"

#include "platform/gui/picture.h"
#include "runtime/money.h"
#include "runtime/text.h"
#include "vido/shell/docnumbers.h"

namespace vido {

namespace {

constexpr long kWidth = 30;
constexpr const char* kCrLf = "\r\n";

// A rule of 30 dashes with its own line end, used as the separator between the printout's blocks.
std::string Dashes() { return rt::Replicate("-", kWidth) + kCrLf; }

// The name loses its control characters and is cut to 27 characters, so the two-digit number, its
// blank and the name fill the 30 columns.
std::string LineText(const NfLine& l) {
    return platform::Transform(l.rbr, "99") + " " +
           rt::Left(NfBlankControls(l.naziv.ToText()), 27) + kCrLf + "  " +
           platform::Transform(l.kol, "999.999") + "x" + platform::Transform(l.cena, "99,999.99") +
           "=" + platform::Transform(l.iznos, "999,999.99") + kCrLf + kCrLf;
}

}  // namespace

std::string NfBlankControls(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if ((static_cast<unsigned char>(c) < 0x20) || c == 0x7F) c = ' ';
    return out;
}

std::string NfPrintout(const std::string& dokId, const std::vector<NfLine>& lines,
                       const rt::Date& date, const std::string& time) {
    std::string out = rt::PadC("P R E D R A C U N", kWidth) + kCrLf;
    out += rt::PadC(DokIdPicture(dokId), kWidth) + kCrLf;
    out += Dashes();
    out += rt::PadR("Datum: " + date.ToString(), kWidth);
    out += rt::PadR("Vreme: " + time, kWidth);
    out += Dashes();
    rt::Money sum;
    for (const NfLine& l : lines) {
        out += LineText(l);
        // The total adds up each line's stored iznos as Money, so it does not depend on how
        // Transform rounds the printed amounts.
        sum += rt::Money::FromValue(l.iznos);
    }
    out += Dashes();
    // The 16-column label and the 14-character total picture together fill the 30 columns.
    out += rt::PadR("SVEGA:", 16) + platform::Transform(sum.ToNumber(), "999,999,999.99") + kCrLf;
    out += kCrLf;
    out += rt::PadC("* nefiskalni dokument *", kWidth) + kCrLf;
    return out;
}

}  // namespace vido
