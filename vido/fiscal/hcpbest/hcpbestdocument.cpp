#include "vido/fiscal/hcpbest/hcpbestdocument.h"

namespace vido::hcpbest {

std::string Document(const std::string& root, const std::vector<std::string>& dataLines) {
    std::string doc = std::string(kDeclaration) + "\r\n<" + root + ">\r\n";
    for (const auto& line : dataLines) doc += line + "\r\n";
    return doc + "</" + root + ">\r\n";
}

std::string CommandDocument(const std::string& command) {
    return Document("KOMANDE", {"<DATA CMD='" + command + "'/>"});
}

std::string StateQuery() { return CommandDocument("STANJE_KASE"); }

std::pair<rt::Date, std::string> ClockOf(const std::string& value) {
    std::string ymd;
    for (char c : value.substr(0, 10))
        if (c != '-') ymd += c;
    if (ymd.size() != 8 || ymd.find_first_not_of("0123456789") != std::string::npos)
        return {rt::Date(), ""};
    rt::Date date = rt::Date::FromYmd(std::stoi(ymd.substr(0, 4)), std::stoi(ymd.substr(4, 2)),
                                      std::stoi(ymd.substr(6, 2)));
    if (date.IsEmpty()) return {rt::Date(), ""};
    return {date, value.size() > 11 ? value.substr(11, 8) : std::string()};
}

}  // namespace vido::hcpbest
