/*
 * Builds a refund proof as kProofWidth-column text lines. The header comes first: a centred title,
 * the cashier, the new document, the date and time, then the refunded receipt, with dash rules
 * between the parts. Each stored line then gives two lines, a name line and a quantity-and-amount
 * line. The four payments and the total follow, each in its own line. Quantities, amounts and
 * payments are printed with their signs reversed, while prices keep theirs.
 */
#include "vido/sale/stornoproof.h"

#include "platform/gui/picture.h"
#include "runtime/text.h"

namespace vido {

namespace {

std::string Centred(const std::string& s) { return rt::PadC(s, kProofWidth); }

std::string Rule() { return std::string(kProofWidth, '-'); }

std::string DocNumber(const std::string& dokId) {
    return platform::Transform(rt::Value(dokId), "@R XXX.XXX.XXXXXX");
}

// A payment line: the label over 16 columns, the amount over 14.
std::string Payment(const char* label, rt::Money amount) {
    return rt::PadR(label, 16) + platform::TransformNumber(amount.ToDouble(), "999,999,999.99");
}

}  // namespace

std::vector<std::string> ProofText(const RefundProof& p) {
    std::vector<std::string> out = {
        Centred("NEFISKALNI TEKST"),
        Rule(),
        Centred(p.cashier),
        Centred(DocNumber(p.dokId)),
        Centred(p.date.ToString() + " " + p.time),
        Rule(),
        Centred("STORNIRA SE"),
        Centred(DocNumber(p.refundedId)),
        Rule(),
    };
    for (const ProofLine& l : p.lines) {
        // A long name is printed whole, never cut to the proof's width; only the blanks
        // the column stores it with go.
        const std::string name = rt::RTrim(l.naziv);
        out.push_back(rt::Len(name) < std::size_t(kProofWidth) ? rt::PadR(name, kProofWidth)
                                                               : name);
        // Only the quantity is negated, the price is not. A stored kol of 2 at cena 150 shows the
        // negated quantity, then "X", then 150.
        const std::string qty = rt::NTRIM(-l.kol) + "X" + rt::NTRIM(l.cena);
        // The quantity text is padded to 19 columns and followed by a blank. The amount picture
        // has 10 characters, so 19 + 1 + 10 fill the 30-column proof.
        out.push_back(rt::PadR(qty, 19) + " " +
                      platform::TransformNumber((-l.iznos).ToDouble(), "9999999.99"));
    }
    out.push_back(Rule());
    out.push_back(Payment("PL_G", -p.got));
    out.push_back(Payment("PL_C", -p.cek));
    out.push_back(Payment("PL_K", -p.kre));
    out.push_back(Payment("PL_O", -p.ost));
    out.push_back(Rule());
    out.push_back(Payment("UKUPNO", -p.izn));
    out.push_back(Rule());
    return out;
}

}  // namespace vido
