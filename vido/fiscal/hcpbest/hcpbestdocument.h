#pragma once
// The documents sent to the local XML service, byte for byte, their value formats, and the
// clock read back from its state reply. Pure functions.

#include <string>
#include <utility>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido::hcpbest {

// The declaration line every document starts with.
inline constexpr const char* kDeclaration =
    "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>";

// The declaration, the root's opening tag, the data lines and the closing tag, each line
// followed by CR LF.
std::string Document(const std::string& root, const std::vector<std::string>& dataLines);
// A KOMANDE document with one DATA element naming the command.
std::string CommandDocument(const std::string& command);
// The state query (107 bytes).
std::string StateQuery();

// An attribute value trimmed and in single quotes. Quotes, "<", ">" and "&" are written
// as references and control characters left out, so a value can never end its attribute
// or add another one.
std::string Quoted(const std::string& value);

// An ARTICAL document; prc in hundredths.
std::string ArticleDocument(long long plu, const std::string& desc, int vat, long long prc,
                            char cmd);
// The test article 32000 in group vat.
std::string TestArticleDocument(int vat);
// The delete of article plu.
std::string DeleteArticleDocument(long long plu);

struct ReceiptLine {
    long long plu = 0;
    rt::Money price;
    double quantity = 0;
};
// RACUN with one TAB-led line per receipt line, nothing after the closing tag.
std::string ReceiptDocument(const std::vector<ReceiptLine>& lines);
// The payment's parts in the order the document gives them, each kind above 0: G cash, C
// cheque (with transfer), K card.
std::vector<FpPaidPart> PaymentParts(rt::Money cash, rt::Money cheque, rt::Money card);
// RACUN with a TAB-led line per part; nothing after the closing tag.
std::string PaymentDocument(const std::vector<FpPaidPart>& parts);
std::string PaymentDocument(rt::Money cash, rt::Money cheque, rt::Money card);
// The open receipt paid in cash: one line without TAB, CR LF after the closing tag.
std::string CashClosingDocument(rt::Money amount);
// The periodic report from..to.
std::string PeriodicDocument(const rt::Date& from, const rt::Date& to);

// Formats on the wire: a quantity with three decimals, a date as ddmmyy.
std::string Thousandths(double quantity);
std::string Ddmmyy(const rt::Date& date);

// The date and time of a VREME value "YYYY-MM-DD HH:MM:SS" (any one separator): the
// first ten characters without "-" read as YYYYMMDD, and the eight from the twelfth.
// {empty date, ""} when the date does not read.
std::pair<rt::Date, std::string> ClockOf(const std::string& value);

}  // namespace vido::hcpbest
