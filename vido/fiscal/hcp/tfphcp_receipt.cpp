// The device's articles, sale lines, payments, the receipt state, the X and periodic
// reports and the non-fiscal text lines.
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/fiscal/fppaidparts.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

namespace {

// Wraps the device's article, sale, payment, state, report and text commands. Prices go as para,
// so 12.50 is sent as 1250, and quantities go as thousandths. ReadTrs turns the state reply into a
// TrsState. TrsEnd and PayPart send payment parts one by one in a fixed order.
constexpr std::size_t kNameWidth = 30;
constexpr int kCash = 0;
constexpr int kCard = 1;
constexpr int kCheque = 2;

}  // namespace

bool TFpHcp::PluAdd(long long plu, const std::string& name, const std::string&, int tax,
                    rt::Money price) {
    // The unit argument is not sent. The name is converted to the device's code page and trimmed
    // before it goes.
    return Message("0C", {NumToByte(4, double(plu)), hcp::TrimBlanks(DeviceText(name)),
                          NumToByte(1, tax), NumToByte(4, double(price.Para()))});
}

bool TFpHcp::PluPrc(long long plu, rt::Money price) {
    return Message("0B", {NumToByte(4, double(plu)), NumToByte(4, double(price.Para()))}, "L");
}

bool TFpHcp::PluDel(long long plu) { return Message("0D", {NumToByte(4, double(plu))}); }

bool TFpHcp::PluDelAll() { return Message("0E"); }

rt::Value TFpHcp::PluGet(long long plu) {
    // Command 13 answers from the asked number upward, so the first record must carry that number.
    // Any other answer, or a number of zero or below, gives an empty array.
    if (plu <= 0 || !Message("13", {NumToByte(4, double(plu))}, "L")) return rt::Value::NewArray();
    std::vector<hcp::ArticleRecord> records = hcp::ArticleRecords(cBuffer);
    if (records.empty() || records[0].plu != static_cast<unsigned long long>(plu))
        return rt::Value::NewArray();
    return ArticleRow(records[0]);
}

rt::Value TFpHcp::ArticleRow(const hcp::ArticleRecord& r) const {
    // Gives the number, the name converted back to 852 and padded to 30, the tax group, and the
    // price as para/100 with two decimals.
    return rt::Value::List(
        {static_cast<long long>(r.plu),
         rt::PadR(FormatTxt(r.name, framed::kCpFpr, framed::kCp852, "*"), kNameWidth), r.tax,
         rt::Value::Num(double(r.price) / 100, 2)});
}

// Beginning a receipt only opens the drawer; no command opens the receipt itself.
void TFpHcp::TrsHdr() { OpnDrw(); }

bool TFpHcp::NegativeRefused(const std::string& cmd, long long plu, double quantity) {
    if (!(quantity < 0)) return false;
    // The device's quantity is unsigned: sent as it is it would be a line of another
    // quantity.
    rt::MsgBox("Artikal PLU " + std::to_string(plu) + ": negativna kolicina (" +
                   rt::NTRIM(rt::Number(quantity, 3)) + ") se ne moze poslati FP-u",
               framed::ErrorTitle(ClassName(), cmd));
    return true;
}

bool TFpHcp::SendSaleLine(const std::string& cmd, long long plu, long long thousandths) {
    return Message(cmd, {NumToByte(4, double(plu)), NumToByte(4, double(thousandths))});
}

bool TFpHcp::TrsLine(long long plu, double quantity) {
    if (NegativeRefused("30", plu, quantity)) return false;
    // A quantity of 1.5 goes as 1500.
    return SendSaleLine("30", plu, NumToInt(quantity * 1000));
}

std::vector<long long> TFpHcp::SaleParts(double quantity) const {
    // The whole quantity is always a single command.
    return {NumToInt(quantity * 1000)};
}

bool TFpHcp::TrsLineVoid(long long plu, double quantity) {
    if (NegativeRefused("32", plu, quantity)) return false;
    return SendSaleLine("32", plu, NumToInt(quantity * 1000));
}

TFpHcp::TrsState TFpHcp::ReadTrs() {
    // Without an answer the state reads as not open with zero due, and Refused() tells a refusal
    // apart from silence.
    if (!Message("38")) return {false, false, {}, Refused()};
    rt::Array f = Extract({{8, "N", 2},
                           {8, "N", 2},
                           {4, "N", 0},
                           {8, "N", 2},
                           {8, "N", 2},
                           {8, "N", 2},
                           {4, "N", 0},
                           {1, "N", 0}});
    // The third field marks whether a receipt is open; the first field is the amount due.
    const bool open = static_cast<unsigned long long>(f[2].Int()) != hcp::kNoReceipt;
    return {true, open, rt::Money::FromValue(f[0]), false};
}

std::pair<bool, rt::Money> TFpHcp::TrsInfo() {
    TrsState state = ReadTrs();
    return {state.open, state.due};
}

rt::Money TFpHcp::TrsSub() { return ReadTrs().due; }

std::vector<FpPaidPart> TFpHcp::PaymentParts(rt::Money cash, rt::Money cheque, rt::Money card) {
    // Parts go in the order cash, card, cheque, although the arguments come in the order cash,
    // cheque, card.
    return FpPartsInOrder(cash, cheque, card,
                          {FpPaidPart::Cash, FpPaidPart::Card, FpPaidPart::Cheque});
}

bool TFpHcp::TrsEnd(rt::Money cash, rt::Money cheque, rt::Money card) {
    // Stops at the first part that fails; the parts sent before it stay with the device.
    for (const FpPaidPart& part : PaymentParts(cash, cheque, card))
        if (!PayPart(part)) return false;
    return true;
}

bool TFpHcp::PayPart(const FpPaidPart& part) {
    // Any kind other than card or cheque is sent as cash.
    const int type = part.kind == FpPaidPart::Card     ? kCard
                     : part.kind == FpPaidPart::Cheque ? kCheque
                                                       : kCash;
    return Message("33", {NumToByte(8, double(part.amount.Para())), NumToByte(1, type)});
}

bool TFpHcp::InterSec() { return Message("59"); }

bool TFpHcp::PerRep(const rt::Date& from, const rt::Date& to) {
    return Message("5A", {DatToByte(8, from), DatToByte(8, to)});
}

bool TFpHcp::SendText(bool last, const std::string& text, const std::string& style) {
    // The last flag marks the line that ends the non-fiscal document.
    return Message("1A", {hcp::NonFiscalLine(last, style, DeviceText(text))}, "L");
}

bool TFpHcp::DocLine(const std::string& text, const std::string& style) {
    return SendText(false, text, style);
}

bool TFpHcp::DocEnd(const std::string& text, const std::string& style) {
    return SendText(true, text, style);
}

}  // namespace vido
