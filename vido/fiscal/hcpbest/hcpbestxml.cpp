/*
 * Parses a service reply into a two-level tree and reads answers from it. ParseReply keeps the
 * elements under the root and their children. ReadTagAttr and ReadTagAttr2 read named attributes
 * from either level. Judge turns the first ROOT's NUMBER into a verdict. The string overloads
 * parse the text on every call, so reading several tags works better with one parsed Reply.
 */
#include "vido/fiscal/hcpbest/hcpbestxml.h"

#include <QXmlStreamReader>

#include <climits>

#include "vido/fiscal/xmlcontrols.h"
#include "vido/fiscal/xmlscan.h"

namespace vido::hcpbest {

namespace {

XmlNode NodeOf(const QXmlStreamReader& xml) {
    // Names are kept with any prefix, since namespace processing is off.
    XmlNode node{xml.qualifiedName().toString().toStdString(), {}, {}};
    for (const QXmlStreamAttribute& a : xml.attributes())
        node.attributes.emplace_back(a.qualifiedName().toString().toStdString(),
                                     a.value().toString().toStdString());
    return node;
}

XmlRow RowOf(const XmlNode& e, const std::vector<std::string>& names) {
    XmlRow row;
    // An attribute the element lacks gives an empty string in its place, so each row has one entry
    // per name.
    for (const auto& name : names) row.push_back(e.Attribute(name));
    return row;
}

}  // namespace

std::string XmlNode::Attribute(const std::string& wanted) const {
    for (const auto& [key, value] : attributes)
        if (key == wanted) return value;
    return {};
}

XmlBounds ReplyBounds() {
    XmlBounds bounds;
    bounds.maxElements = kMaxReplyElements;
    return bounds;
}

Reply ParseReply(std::string_view text) {
    Reply reply;
    if (!WithinXmlBounds(text, ReplyBounds())) return reply;
    // One pass of the stream reader: no outside document-type file or entity is read. A
    // control character in one value leaves U+FFFD there, not the whole reply unread.
    const std::string marked = MarkControlCharacters(text);
    QXmlStreamReader xml(QByteArray(marked.data(), qsizetype(marked.size())));
    xml.setNamespaceProcessing(false);
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Depth 1 is the root and is not kept, and anything deeper than 3 is skipped. A
            // depth-3 start always follows a depth-2 one, so back() has a parent.
            if (depth == 2) reply.children.push_back(NodeOf(xml));
            if (depth == 3) reply.children.back().children.push_back(NodeOf(xml));
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    reply.wellFormed = !xml.hasError();
    // On a parse error nothing partly read is kept.
    if (!reply.wellFormed) reply.children.clear();
    return reply;
}

bool IsWellFormed(std::string_view reply) { return ParseReply(reply).wellFormed; }

std::vector<XmlRow> ReadTagAttr(const Reply& reply, const std::string& tag,
                                const std::vector<std::string>& names) {
    std::vector<XmlRow> rows;
    for (const XmlNode& c : reply.children)
        if (c.name == tag) rows.push_back(RowOf(c, names));
    return rows;
}

std::vector<XmlRow> ReadTagAttr(std::string_view reply, const std::string& tag,
                                const std::vector<std::string>& names) {
    return ReadTagAttr(ParseReply(reply), tag, names);
}

std::vector<XmlRow> ReadTagAttr2(const Reply& reply, const std::string& tag,
                                 const std::vector<std::string>& names) {
    std::vector<XmlRow> rows;
    for (const XmlNode& c : reply.children)
        if (c.name == tag)
            for (const XmlNode& g : c.children) rows.push_back(RowOf(g, names));
    return rows;
}

std::vector<XmlRow> ReadTagAttr2(std::string_view reply, const std::string& tag,
                                 const std::vector<std::string>& names) {
    return ReadTagAttr2(ParseReply(reply), tag, names);
}

int LeadingNumber(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    bool negative = text[i] == '-';
    if (negative || text[i] == '+') ++i;
    long long n = 0;
    // Reading stops at the first non-digit or once n passes INT_MAX, so the sum cannot overflow.
    // Example: "  -12x" gives -12, and a blank text gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n <= INT_MAX; ++i)
        n = n * 10 + (text[i] - '0');
    if (n > INT_MAX) n = INT_MAX;
    return int(negative ? -n : n);
}

Verdict Judge(const Reply& reply) {
    // A reply that does not parse gets transport code 40.
    if (!reply.wellFormed) return {40, 0};
    // The first child of the first ROOT that has one.
    for (const XmlNode& c : reply.children) {
        if (c.name != "ROOT" || c.children.empty()) continue;
        const std::string number = c.children.front().Attribute("NUMBER");
        // NUMBER 0 is success. Any value other than 0 or 38, an empty one included, gives code 40
        // with the number read from it.
        if (number == "0") return {};
        if (number == "38") return {0, 0, true};
        return {40, LeadingNumber(number)};
    }
    // A reply with no ROOT that has a child gives the same empty verdict as NUMBER 0.
    return {};
}

Verdict Judge(std::string_view reply) { return Judge(ParseReply(reply)); }

}  // namespace vido::hcpbest
