/*
 * Builds and reads the byte layouts of HCP command data. The options word is mapped bit by bit
 * through kLayout, which SplitOptions, JoinOptions and OptionFits share, so the three agree on
 * where every option lies. Header and non-fiscal lines are put together from a style byte and text
 * fitted with framed::FitBytes. Article records are walked or written as a length byte over a
 * 9-byte fixed part and the name.
 */
#include "vido/fiscal/hcp/hcpcommands.h"

#include <algorithm>
#include <cmath>

#include "runtime/text.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/hcp/hcpcodecs.h"

namespace vido::hcp {

namespace {

// Where an option lies in the word: its lowest bit, its width, and whether its most
// significant bit is the lowest one of the word.
struct OptionBits {
    int low;
    int width;
    bool reversed;
};
// Options 1..11 in order; the widths add up to 32, so the word uses bits 0..31 with no gaps.
constexpr std::array<OptionBits, kOptionCount> kLayout{{
    {0, 3, false},
    {3, 3, false},
    {6, 3, false},
    {9, 1, false},
    {10, 1, false},
    {11, 1, false},
    {12, 4, true},
    {16, 4, true},
    {20, 4, true},
    {24, 1, false},
    {25, 7, true},
}};

// The bit of the word that holds bit `i` (0 the least significant) of an option's value.
int WordBit(const OptionBits& b, int i) { return b.reversed ? b.low + b.width - 1 - i : b.low + i; }

// Text width of a non-fiscal line.
constexpr std::size_t kTextWidth = 32;
constexpr std::size_t kRecordFixed = 9;  // PLU, tax group and price

}  // namespace

// Each bit of an option's value is read from its word bit; e.g. option 7 (low 12, width 4,
// reversed) takes its bit 0 from word bit 15.
Options SplitOptions(unsigned long long word) {
    Options options{};
    for (std::size_t n = 0; n < kLayout.size(); ++n)
        for (int i = 0; i < kLayout[n].width; ++i)
            if (word >> WordBit(kLayout[n], i) & 1) options[n] |= 1LL << i;
    return options;
}

unsigned long long JoinOptions(const Options& options) {
    unsigned long long word = 0;
    // Only the lowest `width` bits of each value are placed; higher bits of a value are dropped.
    for (std::size_t n = 0; n < kLayout.size(); ++n)
        for (int i = 0; i < kLayout[n].width; ++i)
            if (options[n] >> i & 1) word |= 1ULL << WordBit(kLayout[n], i);
    return word;
}

bool OptionFits(int option, long long value) {
    // Options are numbered from 1 here while kLayout counts from 0; e.g. option 11, 7 bits wide,
    // accepts 0..127.
    if (option < 1 || option > kOptionCount) return false;
    return value >= 0 && value < (1LL << kLayout[std::size_t(option - 1)].width);
}

int HeaderStyle(std::string_view style) {
    const std::string word = rt::Upper(style);
    if (word == "NORMAL") return 127;
    if (word == "BOLD") return 63;
    return 255;
}

std::string TrimBlanks(std::string_view bytes) {
    auto first = bytes.find_first_not_of(' ');
    // An empty or all-blank text gives ""; only spaces are trimmed.
    if (first == std::string_view::npos) return "";
    return std::string(bytes.substr(first, bytes.find_last_not_of(' ') - first + 1));
}

std::string CentreBytes(std::string_view bytes, std::size_t width) {
    std::string text(bytes.substr(0, width));
    // The blanks left after the cut text are halved to the left; e.g. 3 bytes in width 8 get 2
    // blanks on the left, and FitBytes fills the other 3 on the right.
    const std::size_t left = (width - text.size()) / 2;
    return framed::FitBytes(std::string(left, ' ') + text, width);
}

std::string HeaderLineBytes(int style, std::string_view deviceText, std::size_t field,
                            std::size_t blanks) {
    // char(style) keeps the style's low byte, so 255 is sent as FF.
    return char(style) + CentreBytes(TrimBlanks(deviceText), field) + std::string(blanks, ' ');
}

std::string NonFiscalLine(bool last, std::string_view style, std::string_view deviceText) {
    // The style is compared exactly and case-sensitively, unlike HeaderStyle.
    return std::string{char(last ? 1 : 0), char(style == "normal" ? 255 : 239)} +
           framed::FitBytes(deviceText, kTextWidth);
}

std::vector<long long> SecundaQuantities(double quantity) {
    const auto k = static_cast<long long>(std::llround(std::fabs(quantity) * 1000));
    if (k == 1000) return {1000};
    if (k < 10000) return {NumToInt(quantity * 1000)};
    std::vector<long long> lines{k / 1000 * 1000};
    if (k % 1000 != 0) lines.push_back(k % 1000);
    return lines;
}

std::vector<ArticleRecord> ArticleRecords(std::string_view data) {
    std::vector<ArticleRecord> records;
    std::size_t at = 0;
    // Each record is a length byte n, then n bytes: 4 PLU, n - 9 name, 1 tax group, 4 price.
    while (at < data.size()) {
        const std::size_t n = static_cast<unsigned char>(data[at]);
        // n counts only the bytes after the length byte, so it must fit in what follows; a bad
        // length stops the walk and keeps the records already read.
        if (n < kRecordFixed || n > data.size() - at - 1) break;
        std::string_view r = data.substr(at + 1, n);
        const std::size_t nameSize = n - kRecordFixed;
        records.push_back({ByteToNum(r.substr(0, 4)), std::string(r.substr(4, nameSize)),
                           int(ByteToNum(r.substr(4 + nameSize, 1))),
                           ByteToNum(r.substr(5 + nameSize, 4))});
        at += n + 1;
    }
    return records;
}

std::string ArticleRecordBytes(const ArticleRecord& record) {
    // The name is cut to 246 bytes so that the length byte, 9 plus the name, stays within 255.
    const std::string name = record.name.substr(0, 255 - kRecordFixed);
    return char(kRecordFixed + name.size()) + NumToByte(4, double(record.plu)) + name +
           NumToByte(1, record.tax) + NumToByte(4, double(record.price));
}

}  // namespace vido::hcp
