/*
 * Builds each XML document the driver sends as a plain string. Frame joins the declaration, the
 * root's tags and the data lines, and each value the caller passes in goes through Quoted. Receipt
 * and payment documents use TAB-led lines with nothing after the closing tag. Thousandths and
 * Ddmmyy give the wire formats for quantities and dates, and ClockOf reads a date and time back
 * from a state reply.
 */
#include "vido/fiscal/hcpbest/hcpbestdocument.h"

#include <cmath>
#include <cstdio>

#include "runtime/number.h"
#include "runtime/text.h"

namespace vido::hcpbest {

namespace {

// The declaration, the root's tag, the lines (each after lead) and the closing tag, CR LF
// after every line but, unless closed, the last.
std::string Frame(const std::string& root, const std::vector<std::string>& lines,
                  const std::string& lead, bool closingEnds) {
    // Example: root RACUN, lines a and b, lead TAB gives the declaration CR LF, <RACUN> CR LF, TAB
    // a CR LF, TAB b CR LF, then </RACUN>, with a CR LF after it only when closingEnds.
    std::string doc = std::string(kDeclaration) + "\r\n<" + root + ">\r\n";
    for (const auto& line : lines) doc += lead + line + "\r\n";
    return doc + "</" + root + ">" + (closingEnds ? "\r\n" : "");
}

}  // namespace

std::string Document(const std::string& root, const std::vector<std::string>& dataLines) {
    return Frame(root, dataLines, "", true);
}

std::string CommandDocument(const std::string& command) {
    return Document("KOMANDE", {"<DATA CMD=" + Quoted(command) + "/>"});
}

std::string StateQuery() { return CommandDocument("STANJE_KASE"); }

std::string Quoted(const std::string& value) {
    std::string out = "'";
    for (char c : rt::AllTrim(value)) {
        switch (c) {
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default:
                // Bytes from 0x20 up, except DEL, pass unchanged, so UTF-8 multibyte sequences
                // stay whole. Lower control bytes are dropped.
                if ((unsigned char)c >= 0x20 && c != 0x7f) out += c;
        }
    }
    return out + "'";
}

std::string ArticleDocument(long long plu, const std::string& desc, int vat, long long prc,
                            char cmd) {
    // BCR, DEP, MES and AMN are fixed here. cmd is written raw, not through Quoted, so it must be
    // a character that needs no escaping.
    return Document("ARTICAL", {"<DATA PLU=" + Quoted(std::to_string(plu)) +
                                " DESC=" + Quoted(desc) + " VAT=" + Quoted(std::to_string(vat)) +
                                " BCR='-1' PRC=" + Quoted(std::to_string(prc)) +
                                " DEP='0' MES='0' AMN='0' CMD='" + std::string(1, cmd) + "'/>"});
}

std::string TestArticleDocument(int vat) {
    return Document("ARTICAL", {"<DATA PLU='32000' DESC='*** TEST ARTIKAL ***' VAT=" +
                                Quoted(std::to_string(vat)) +
                                " BCR='-1' PRC='100' DEP='0' MES='0' AMN='0' CMD='N'/>"});
}

std::string DeleteArticleDocument(long long plu) {
    return Document("ARTICAL", {"<DATA PLU=" + Quoted(std::to_string(plu)) +
                                " DESC='' VAT='-1' BCR='-1' PRC='-1' DEP='-1' MES='-1' "
                                "AMN='-1' CMD='D'/>"});
}

std::string ReceiptDocument(const std::vector<ReceiptLine>& lines) {
    std::vector<std::string> data;
    // The PLU goes in BCR here, the price as the Money's text and the quantity with three
    // decimals.
    for (const ReceiptLine& l : lines)
        data.push_back("<DATA BCR=" + Quoted(std::to_string(l.plu)) + " PRC=" +
                       Quoted(l.price.Text()) + " AMN=" + Quoted(Thousandths(l.quantity)) + "/>");
    return Frame("RACUN", data, "\t", false);
}

std::vector<FpPaidPart> PaymentParts(rt::Money cash, rt::Money cheque, rt::Money card) {
    std::vector<FpPaidPart> parts;
    // Parts keep the cash, cheque, card order, and only amounts above zero are kept. All zero
    // gives an empty list, and PaymentDocument then has no data lines.
    for (const FpPaidPart& part :
         {FpPaidPart{FpPaidPart::Cash, cash}, FpPaidPart{FpPaidPart::Cheque, cheque},
          FpPaidPart{FpPaidPart::Card, card}})
        if (part.amount > rt::Money()) parts.push_back(part);
    return parts;
}

std::string PaymentDocument(const std::vector<FpPaidPart>& parts) {
    std::vector<std::string> data;
    // The part kinds are the document's letters.
    for (const FpPaidPart& part : parts)
        data.push_back(std::string("<DATA PAY='") + char(part.kind) +
                       "' AMN=" + Quoted(part.amount.Text()) + "/>");
    return Frame("RACUN", data, "\t", false);
}

std::string PaymentDocument(rt::Money cash, rt::Money cheque, rt::Money card) {
    return PaymentDocument(PaymentParts(cash, cheque, card));
}

std::string CashClosingDocument(rt::Money amount) {
    return Document("RACUN", {"<DATA PAY='G' AMN=" + Quoted(amount.Text()) + "/>"});
}

std::string PeriodicDocument(const rt::Date& from, const rt::Date& to) {
    return Document("KOMANDE", {"<DATA CMD='PERIODICNI_IZVESTAJ' FROM=" + Quoted(Ddmmyy(from)) +
                                " TO=" + Quoted(Ddmmyy(to)) + "/>"});
}

std::string Thousandths(double quantity) {
    // Example: 2.5 gives m 2500, mag 2500 and the text 2.500. -0.05 gives m -50 and the text
    // -0.050. The sign is written separately, so a value between -1 and 0 keeps it.
    const long long m = std::llround(rt::Round(quantity, 3) * 1000.0);
    // The negation is done in unsigned arithmetic, so even the smallest long long has a magnitude.
    const unsigned long long mag = m < 0 ? 0ULL - (unsigned long long)m : (unsigned long long)m;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%03llu", m < 0 ? "-" : "", mag / 1000, mag % 1000);
    return buf;
}

std::string Ddmmyy(const rt::Date& date) {
    const std::string shown = date.ToString();  // "dd.mm.yyyy"
    // Takes characters 0-1, 3-4 and 8-9 of dd.mm.yyyy: the day, the month and the year's last two
    // digits.
    return shown.substr(0, 2) + shown.substr(3, 2) + shown.substr(8, 2);
}

std::pair<rt::Date, std::string> ClockOf(const std::string& value) {
    std::string ymd;
    for (char c : value.substr(0, 10))
        if (c != '-') ymd += c;
    // Anything other than exactly eight digits after removing the dashes reads as no date.
    if (ymd.size() != 8 || ymd.find_first_not_of("0123456789") != std::string::npos)
        return {rt::Date(), ""};
    rt::Date date = rt::Date::FromYmd(std::stoi(ymd.substr(0, 4)), std::stoi(ymd.substr(4, 2)),
                                      std::stoi(ymd.substr(6, 2)));
    if (date.IsEmpty()) return {rt::Date(), ""};
    // The time is the eight characters from index 11. A value of eleven characters or fewer gives
    // an empty time.
    return {date, value.size() > 11 ? value.substr(11, 8) : std::string()};
}

}  // namespace vido::hcpbest
