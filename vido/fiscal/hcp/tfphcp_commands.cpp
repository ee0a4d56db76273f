// Clock, option record, receipt header, summer/winter time, drawer, customer display and
// paper feed.
#include "runtime/ui.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

namespace {

// Sends the device its two-character commands through Message and reads numbered fields from
// replies with Extract, turning text into the device's code page first (Cyrillic or Latin by
// CpCyr). SetOpt reads the option record with GetOpt before writing it back, so options not given
// keep the device's values. SendHeader builds one record from every header line, each
// HeaderLineBytes field 32 bytes wide with 10 blanks. Display lines are cut to 20 bytes.
constexpr std::size_t kHeaderField = 32;
constexpr std::size_t kHeaderBlanks = 10;
constexpr std::size_t kDisplayWidth = 20;

}  // namespace

std::string TFpHcp::DeviceText(const std::string& text) const {
    return FormatTxt(text, framed::kCp852, CpCyr ? framed::kCpFprCyr : framed::kCpFprLat, "*");
}

std::pair<rt::Date, std::string> TFpHcp::GetClk() {
    // A failed query gives an empty date and a placeholder time instead of the device's clock.
    if (!Message("02")) return {rt::Date(), "__:__:__"};
    rt::Array time = Extract({{8, "D", 0}});
    return {time[0][1].AsDate(), time[0][2].Text()};
}

std::optional<hcp::OptionRecord> TFpHcp::GetOpt() {
    if (!Message("6F")) return std::nullopt;
    rt::Array n = Extract({{4, "N", 0}, {4, "N", 0}, {4, "N", 0}});
    auto number = [](const rt::Value& v) { return static_cast<unsigned long long>(v.Int()); };
    return hcp::OptionRecord{number(n[0]), number(n[1]), hcp::SplitOptions(number(n[2]))};
}

bool TFpHcp::SetOpt(unsigned long long first, unsigned long long second,
                    const std::vector<std::pair<int, long long>>& pairs) {
    hcp::Options wanted{};
    std::array<bool, hcp::kOptionCount> given{};
    for (const auto& [option, value] : pairs) {
        // Numbers outside 1..kOptionCount are skipped, and so is a repeat: with {(3,1),(3,2)}
        // option 3 becomes 1.
        if (option < 1 || option > hcp::kOptionCount || given[std::size_t(option - 1)]) continue;
        // A value wider than its bits would change the options beside it.
        if (!hcp::OptionFits(option, value)) return false;
        given[std::size_t(option - 1)] = true;
        wanted[std::size_t(option - 1)] = value;
    }
    // Read only after every value is checked, so a value that does not fit sends nothing at all.
    std::optional<hcp::OptionRecord> record = GetOpt();
    if (!record) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (given[i]) record->options[i] = wanted[i];
    // Zero keeps the device's own value for either number.
    if (first == 0) first = record->first;
    if (second == 0) second = record->second;
    return Message("6E", {NumToByte(4, double(first)), NumToByte(4, double(second)),
                          NumToByte(4, double(hcp::JoinOptions(record->options)))});
}

bool TFpHcp::SetAdv(std::vector<hcp::HeaderLine>& lines) {
    return SendHeader(lines, kHeaderField, kHeaderBlanks);
}

bool TFpHcp::SetAdv() {
    std::vector<hcp::HeaderLine> none;
    return SetAdv(none);
}

bool TFpHcp::SendHeader(std::vector<hcp::HeaderLine>& lines, std::size_t field,
                        std::size_t blanks) {
    // Short lists are padded with blank "empty" lines, and this changes the caller's vector; lines
    // past kHeaderLines are not sent.
    if (lines.size() < hcp::kHeaderLines) lines.resize(hcp::kHeaderLines, {"", "empty"});
    std::string record;
    for (std::size_t i = 0; i < hcp::kHeaderLines; ++i)
        record += hcp::HeaderLineBytes(hcp::HeaderStyle(lines[i].style), DeviceText(lines[i].text),
                                       field, blanks);
    return Message("16", {record}, "L");
}

// Always refuses with a message box, whatever season is asked.
bool TFpHcp::DstSet(const std::string&) {
    rt::MsgBox("Opcija nije podrzana od strane FP-a !");
    return false;
}

bool TFpHcp::OpnDrw() { return Message("24"); }

bool TFpHcp::DspOut(const std::string& line1, const std::string& line2) {
    // The display has Latin letters only, whatever alphabet the receipts use.
    auto line = [this](const std::string& text) {
        return framed::FitBytes(FormatTxt(text, framed::kCp852, framed::kCpFprLat), kDisplayWidth);
    };
    return Message("21", {line(line1), line(line2)}, "L");
}

void TFpHcp::LineFeed(int lines) {
    // One feed command per line, with failures ignored; zero or a negative count sends nothing.
    for (int i = 0; i < lines; ++i) Message("1C");
}

}  // namespace vido
