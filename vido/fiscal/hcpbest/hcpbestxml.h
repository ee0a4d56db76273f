#pragma once
// Reading the service's XML replies: the attributes of the root tag's children and
// grandchildren, and the verdict a reply gives on its command. Pure functions; a reply is
// parsed without fetching any outside document-type file or entity.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vido/fiscal/xmlscan.h"

namespace vido::hcpbest {

using XmlRow = std::vector<std::string>;

// One element of a reply: its name and attributes as written, and (for the root tag's
// children) its own children.
struct XmlNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlNode> children;
    std::string Attribute(const std::string& name) const;  // "" when missing
};

// No honest reply has more elements than the whole article list (20 000 articles, the
// devices hold a few thousand) and its frame.
inline constexpr long kMaxReplyElements = 20'100;
// What a reply may hold: refused (unread) beyond it, as soon as it shows.
XmlBounds ReplyBounds();

// A reply parsed once: the root tag's children with theirs. Not well formed for a text
// that is not one XML document, or nests, carries attributes or holds elements beyond any
// honest reply.
struct Reply {
    bool wellFormed = false;
    std::vector<XmlNode> children;
};
Reply ParseReply(std::string_view reply);

// True when the text is one well-formed XML document.
bool IsWellFormed(std::string_view reply);

// For each child of the root tag named tag (case counts), in order, the values of the
// named attributes ("" for a missing one). Nothing for a text that is not XML.
std::vector<XmlRow> ReadTagAttr(const Reply& reply, const std::string& tag,
                                const std::vector<std::string>& names);
std::vector<XmlRow> ReadTagAttr(std::string_view reply, const std::string& tag,
                                const std::vector<std::string>& names);
// The same for every child of those children: one row per grandchild.
std::vector<XmlRow> ReadTagAttr2(const Reply& reply, const std::string& tag,
                                 const std::vector<std::string>& names);
std::vector<XmlRow> ReadTagAttr2(std::string_view reply, const std::string& tag,
                                 const std::vector<std::string>& names);

// The number a text begins with (blanks before it skipped), 0 when it begins with none.
int LeadingNumber(std::string_view text);

// Transport error 40 with the device's code when the reply's first result row carries a
// NUMBER other than exactly "0" or "38"; no result row is success. A reply that is not
// XML is a failure with device code 0.
struct Verdict {
    int error = 0;
    int errFp = 0;
};
Verdict Judge(const Reply& reply);
Verdict Judge(std::string_view reply);

}  // namespace vido::hcpbest
