#pragma once
// The data of the HCP device commands, as pure functions: the option record's word, the
// receipt header, the non-fiscal text line, the narrow model's split of a sale quantity and
// the article records of a reply. Device text here is already in the device's letters,
// one byte a character.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vido::hcp {

// The eleven options packed in the option record's third number.
inline constexpr int kOptionCount = 11;
using Options = std::array<long long, kOptionCount>;

// The option record: two numbers and the options word split into its options.
struct OptionRecord {
    unsigned long long first = 0;
    unsigned long long second = 0;
    Options options{};
};

// The options of a word; options 7, 8, 9 and 11 lie in it with their bits reversed.
Options SplitOptions(unsigned long long word);
// The word of eleven option values, each of which fits its bits.
unsigned long long JoinOptions(const Options& options);
// Whether value fits the bits of option (1..11); false for an option the word lacks.
bool OptionFits(int option, long long value);

// One header line as the caller gives it: text in the program's letters, style word.
struct HeaderLine {
    std::string text;
    std::string style;
};
inline constexpr std::size_t kHeaderLines = 11;

// The style byte of a header style word, compared in capitals: EMPTY and any unknown word
// 255, NORMAL 127, BOLD 63.
int HeaderStyle(std::string_view style);
// The bytes without leading and trailing blanks.
std::string TrimBlanks(std::string_view bytes);
// The bytes cut to width and centred in it with blanks; an odd blank goes to the right.
std::string CentreBytes(std::string_view bytes, std::size_t width);
// One header line: style byte, the device text centred in `field` and `blanks` blanks.
std::string HeaderLineBytes(int style, std::string_view deviceText, std::size_t field,
                            std::size_t blanks);

// The non-fiscal line (34 bytes): position 0, or 1 for the document's last line; style 255
// for exactly "normal", else 239; the device text filled or cut to 32.
std::string NonFiscalLine(bool last, std::string_view style, std::string_view deviceText);

// The narrow model's sale lines for a quantity, in thousandths: one line below 10 (and for
// exactly 1); from 10 on the whole units, then the thousandths when there are any.
std::vector<long long> SecundaQuantities(double quantity);

// One article record of a 0x13 reply; the name in the device's letters.
struct ArticleRecord {
    unsigned long long plu = 0;
    std::string name;
    int tax = 0;
    unsigned long long price = 0;  // hundredths
};
// The records from the start of data; a length below 9 or one running past data ends the
// walk.
std::vector<ArticleRecord> ArticleRecords(std::string_view data);
// One record as the device writes it: length byte, PLU, name, tax group, price.
std::string ArticleRecordBytes(const ArticleRecord& record);

// Field 3 of the receipt-state record while no receipt is open.
inline constexpr unsigned long long kNoReceipt = 0xFFFFFFFF;

}  // namespace vido::hcp
