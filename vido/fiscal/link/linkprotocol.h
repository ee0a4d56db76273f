#pragma once
// The request and answer files of the device program that watches an exchange folder for
// "P" files and answers in its subfolder "Odgovor": names, contents and the answer's
// fields. Pure text work; the driver does the files. Texts here are UTF-8; the driver
// converts to and from code page 852 at the files.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "vido/fiscal/articlelistgaps.h"
#include "vido/fiscal/fpreceiptlines.h"

namespace vido::link {

inline constexpr const char* kCommand = "K";
inline constexpr const char* kReceipt = "F";
inline constexpr const char* kText = "N";
inline constexpr const char* kAnswerFolder = "Odgovor";
inline constexpr const char* kCrLf = "\r\n";
// The command whose answer is the device's whole article list.
inline constexpr const char* kArticleListCommand = "ACS";

// The id of a message that is not a receipt: hundredths of a second since midnight in
// upper-case hex, six characters ("0003E8" at 00:00:10.00).
std::string ClockId(long long hundredths);
// "P" + type + id + ".DAT".
std::string RequestName(std::string_view type, std::string_view id);
// Where the answer to a request stands, relative to the exchange folder:
// "Odgovor/V" + the request name without its "P".
std::string AnswerName(std::string_view requestName);
// A command's file holds the command and, when there is data, ";" and the data; a receipt
// or a text holds the data alone.
std::string RequestContent(std::string_view type, std::string_view command, std::string_view data);

// A value placed in a field of a request: ";", CR, LF and the other control characters
// become blanks, so a name cannot shift the fields or start a line of its own.
std::string FieldValue(std::string_view text);

// The answer split at ";": every field but the last trimmed, the last as it came (line end
// included), nothing after a closing ";". A missing field reads as "".
class Answer {
public:
    explicit Answer(std::string_view text);
    // Field n, 1-based; "" when the answer has no such field.
    std::string Field(std::size_t n) const;
    std::size_t Count() const { return fields_.size(); }
    // The device program did the request: field 2 is exactly "T".
    bool Done() const { return Field(2) == "T"; }
    // The answer reaches its status field. One that does not is the first piece of an
    // answer whose writer stopped: it tells nothing, not even a refusal.
    bool HasStatus() const { return fields_.size() >= 2; }

private:
    std::vector<std::string> fields_;
};

// "yyyymmdd" of a date, and back (the empty date when the text is no such date).
std::string Ymd(const rt::Date& date);
rt::Date FromYmd(std::string_view text);
// The number a field begins with, 0 when it begins with none.
double Leading(std::string_view text);

// "001.255.000123" of the document id "001255000123".
std::string DocIdField(std::string_view dokId);
// The last six characters of the document id: the receipt's message id.
std::string ReceiptId(std::string_view dokId);
// A receipt's message id of six digits as a number, and back; -1 and "" for anything else.
long long IdNumber(std::string_view id);
std::string NumberId(long long number);

struct ReceiptPay {
    rt::Money cash, chequeAndTransfer, card;
};
// The receipt request: "INF;" line, one "PRO;" line per receipt line, the "UPL;" line last
// without a line end. Quantities with three decimals, prices and amounts with two.
std::string ReceiptText(const std::string& cashier, std::string_view dokId,
                        const std::vector<FpLine>& lines, const ReceiptPay& pay);
// Every line followed by CR LF.
std::string TextLines(const std::vector<std::string>& lines);

// One line of the device's article list.
struct DeviceArticle {
    long long sifra = 0;
    std::string naziv;  // cut or padded to 30 characters
    int tarifa = 0;
    double cena = 0;
};
inline constexpr int kListNameWidth = 30;
struct ArticleListing {
    std::vector<DeviceArticle> articles;
    // The lines left off, by their fields 3 and 5 as written.
    std::vector<DeviceRecord> unlisted;
    // The answer is the list: not empty (no answer) nor the device program's refusal.
    bool whole = false;
};
// The article list answer: fields 3, 5, 6 and 7 of every line. A line that does not read
// (fewer than seven fields, a number out of its range, an article number that is no whole one
// as written such as "5.5" or "1e1", a name with a control character) is left off; the lines
// after it are read on. Blank lines are no articles.
ArticleListing ArticleList(std::string_view answer);
// The largest answer file read for a command: a line, or for the article list the
// device's whole article memory.
std::size_t AnswerBound(std::string_view command);

}  // namespace vido::link
