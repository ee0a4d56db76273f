#include "vido/fiscal/comtrade/deviceartikli.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "runtime/codepage.h"
#include "runtime/text.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/xmlcontrols.h"
#include "vido/fiscal/xmlscan.h"

namespace vido::comtrade {

namespace {

constexpr int kListNameWidth = 30;
constexpr int kMaxDepth = 64;
// An article carries three attributes; a few more are let through.
constexpr int kMaxAttributes = 16;

// The encoding named in the XML declaration, in lower case; "" when none is named.
std::string DeclaredEncoding(std::string_view bytes) {
    const std::string head(bytes.substr(0, std::min<std::size_t>(bytes.size(), 200)));
    static const QRegularExpression re(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']+)["'])");
    auto m = re.match(QString::fromLatin1(head.data(), qsizetype(head.size())));
    return m.hasMatch() ? m.captured(1).toLower().toStdString() : std::string();
}

bool Is852(const std::string& encoding) {
    return encoding == "852" || encoding == "cp852" || encoding == "ibm852" ||
           encoding == "ibm-852";
}

// The document as the reader gets it: text of a known encoding, else the bytes as they
// stand, for the reader to decode by their declaration.
void Feed(QXmlStreamReader& xml, const std::string& bytes) {
    const std::string encoding = DeclaredEncoding(bytes);
    if (Is852(encoding) || (encoding.empty() && !rt::IsValidUtf8(bytes))) {
        static const QRegularExpression decl(R"(^\s*<\?xml[^>]*\?>)");
        QString text = QString::fromStdString(rt::Cp852ToUtf8(bytes));
        // A string carries its own encoding; a declaration naming 852 would be refused.
        text.replace(decl, QStringLiteral("<?xml version=\"1.0\"?>"));
        xml.addData(text);
    } else {
        xml.addData(QByteArray::fromStdString(bytes));
    }
}

struct Frame {
    bool list = false;  // an "ArtikliRead" element
    std::vector<DeviceArticle> items;
    bool hasChildren = false;
};

// Reads one article element (the reader on its start) up to its end.
void ReadItem(QXmlStreamReader& xml, Frame& frame) {
    const auto attrs = xml.attributes();
    const bool complete =
        attrs.hasAttribute("Des") && attrs.hasAttribute("Vat") && attrs.hasAttribute("Price");
    DeviceArticle a{{},
                    attrs.value("Des").toString().toStdString(),
                    attrs.value("Vat").toString().toStdString(),
                    attrs.value("Price").toString().toStdString()};
    a.plu = xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
    a.complete = complete;
    frame.hasChildren = true;
    frame.items.push_back(std::move(a));
}

}  // namespace

std::optional<std::vector<DeviceArticle>> ReadDeviceArticles(std::string_view raw) {
    // An element an honest list has no use for is refused before the reader sees it.
    if (!WithinXmlBounds(raw, {kMaxDepth, kMaxAttributes})) return std::nullopt;
    std::string bytes(raw);
    bytes = rt::StrTran(bytes, "'no'", "'yes'");
    for (char& c : bytes)
        if (c == '\0') c = ' ';
    bytes = MarkControlCharacters(bytes);

    QXmlStreamReader xml;
    Feed(xml, bytes);
    std::vector<Frame> stack;
    std::vector<DeviceArticle> found;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!stack.empty() && stack.back().list) {
                ReadItem(xml, stack.back());
                continue;
            }
            stack.push_back({xml.name() == QLatin1String("ArtikliRead"), {}, false});
        } else if (token == QXmlStreamReader::EndElement && !stack.empty()) {
            if (stack.back().list && stack.back().hasChildren)
                found = std::move(stack.back().items);
            stack.pop_back();
        }
    }
    if (xml.hasError()) return std::nullopt;
    return found;
}

std::optional<ArticleRow> ListRow(const DeviceArticle& a, bool vatPayer) {
    const auto plu = ListedPlu(a.plu);
    const auto vat = ListedTaxGroup(a.vat);
    const auto price = PlainNumber(a.price);
    const auto cena = price ? AmountWithin(*price, 0, kMaxDevicePrice) : std::nullopt;
    if (!a.complete || !plu || !vat || !cena || !ReadableName(a.des)) return std::nullopt;
    return ArticleRow{*plu, rt::PadR(rt::Left(a.des, kListNameWidth), kListNameWidth),
                      vatPayer ? *vat - 2 : 4, *cena};
}

}  // namespace vido::comtrade
