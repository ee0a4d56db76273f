/*
 * Builds and reads the text of the folder exchange: request file names and contents, the answer's
 * path, answer fields split at ";", dates, document and message ids, the receipt request and the
 * article list answer. Every function works on strings alone and touches no file. Values put into
 * request fields pass through FieldValue, so each stays one field on one line.
 */
#include "vido/fiscal/link/linkprotocol.h"

#include <algorithm>

#include "runtime/text.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/numhelpers.h"
#include "vido/shell/texthelpers.h"

namespace vido::link {

namespace {

// Hundredths of a second in a day: 24 × 3600 × 100.
constexpr long long kDayHundredths = 8'640'000;
constexpr std::size_t kIdDigits = 6;

// Reads count decimal digits starting at from, or gives -1 at the first non-digit; callers check
// the length first (eight characters in FromYmd, six in IdNumber).
int Digits(std::string_view text, std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

}  // namespace

std::string ClockId(long long hundredths) {
    // Clamped into one day, so the largest id, 8,639,999, is "83D5FF" and still fits six
    // characters.
    return DECTOHEX(double(std::clamp(hundredths, 0LL, kDayHundredths - 1)), 3);
}

std::string RequestName(std::string_view type, std::string_view id) {
    return "P" + std::string(type) + std::string(id) + ".DAT";
}

std::string AnswerName(std::string_view requestName) {
    // substr(1) drops the leading "P": "PF000123.DAT" is answered in "Odgovor/VF000123.DAT".
    return std::string(kAnswerFolder) + "/V" + std::string(requestName.substr(1));
}

std::string RequestContent(std::string_view type, std::string_view command, std::string_view data) {
    // Only a command joins its data with ";": "ROL" with "3;3" gives "ROL;3;3", and a command
    // without data is the command alone.
    const bool joined = type == kCommand && !data.empty();
    return std::string(command) + (joined ? ";" : "") + std::string(data);
}

std::string FieldValue(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == ';' || (unsigned char)c < 0x20 || c == 0x7F) c = ' ';
    return out;
}

Answer::Answer(std::string_view text) {
    const rt::Value items = READDEFFROMSTRING(text, ";", "NE");
    for (std::size_t i = 1; i <= items.Size(); ++i) fields_.push_back(items[i].ToText());
}

std::string Answer::Field(std::size_t n) const {
    // Field 0 also gives "", so n - 1 never wraps.
    return n >= 1 && n <= fields_.size() ? fields_[n - 1] : std::string();
}

std::string Ymd(const rt::Date& date) { return date.IsEmpty() ? std::string() : date.ToDtos(); }

rt::Date FromYmd(std::string_view text) {
    if (text.size() != 8) return {};
    // Split 4/2/2; whether the month and day exist is left to rt::Date::FromYmd.
    const int y = Digits(text, 0, 4), m = Digits(text, 4, 2), d = Digits(text, 6, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    return rt::Date::FromYmd(y, m, d);
}

double Leading(std::string_view text) { return STRTONUM(text).value(); }

std::string DocIdField(std::string_view dokId) {
    return rt::SubStr(dokId, 1, 3) + "." + rt::SubStr(dokId, 4, 3) + "." + rt::SubStr(dokId, 7);
}

std::string ReceiptId(std::string_view dokId) { return rt::Right(dokId, 6); }

long long IdNumber(std::string_view id) {
    // Exactly six digits: "12345" and "00012a" both give -1.
    return id.size() == kIdDigits ? Digits(id, 0, kIdDigits) : -1;
}

std::string NumberId(long long number) {
    const std::string digits = std::to_string(number);
    // 42 becomes "000042"; negatives and numbers of more than six digits give "".
    if (number < 0 || digits.size() > kIdDigits) return "";
    return std::string(kIdDigits - digits.size(), '0') + digits;
}

std::string ReceiptText(const std::string& cashier, std::string_view dokId,
                        const std::vector<FpLine>& lines, const ReceiptPay& pay) {
    std::string text = "INF;" + FieldValue(cashier) + ";" + DocIdField(dokId) + kCrLf;
    for (const FpLine& l : lines)
        text += "PRO;" + FieldValue(l.orgsifra) + ";" + FieldValue(l.naziv) + ";" +
                std::to_string(l.tarifa) + ";" + NUMTOSTR(l.kol, 3) + ";" + l.cena.Text() + kCrLf;
    return text + "UPL;" + pay.cash.Text() + ";" + pay.chequeAndTransfer.Text() + ";" +
           pay.card.Text();
}

std::string TextLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += FieldValue(line) + kCrLf;
    return text;
}

std::size_t AnswerBound(std::string_view command) {
    return command == kArticleListCommand ? kListBytes : kAnswerBytes;
}

ArticleListing ArticleList(std::string_view answer) {
    ArticleListing listing;
    for (const std::string& line : FILETOARRAY(answer)) {
        if (rt::AllTrim(line).empty()) continue;
        const Answer f(line);
        // A refusal is no line of the list: the list was not given.
        if (f.Count() < 7 && f.Field(2) == "F") return listing;
        // A field that is no plain number fails; otherwise check decides, giving the value or
        // nothing.
        const auto within = [&f](std::size_t n, auto check) {
            const std::optional<double> v = PlainNumber(f.Field(n));
            return v ? check(*v) : std::nullopt;
        };
        const auto plu = ListedPlu(f.Field(3));
        const auto tarifa = ListedTaxGroup(f.Field(6));
        const auto cena = within(7, [](double v) { return AmountWithin(v, 0, kMaxDevicePrice); });
        // A line with any field that fails goes to unlisted by its fields 3 and 5, and reading
        // goes on.
        if (f.Count() < 7 || !plu || !tarifa || !cena || !ReadableName(f.Field(5))) {
            listing.unlisted.push_back({f.Field(3), f.Field(5)});
            continue;
        }
        listing.articles.push_back(
            {*plu, rt::PadR(f.Field(5), kListNameWidth), int(*tarifa), *cena});
    }
    // A non-empty answer read to its end counts as whole, even one made only of blank lines.
    listing.whole = !answer.empty();
    return listing;
}

}  // namespace vido::link
