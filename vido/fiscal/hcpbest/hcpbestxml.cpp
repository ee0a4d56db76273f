#include "vido/fiscal/hcpbest/hcpbestxml.h"

#include <QDomDocument>
#include <QDomElement>

#include <climits>
#include <functional>

namespace vido::hcpbest {

namespace {

// The root element of the reply; null when the text is not a well-formed document. The
// stream reader resolves no external entity.
QDomElement Root(std::string_view reply, QDomDocument& doc) {
    if (!doc.setContent(QByteArray(reply.data(), qsizetype(reply.size())))) return {};
    return doc.documentElement();
}

XmlRow RowOf(const QDomElement& e, const std::vector<std::string>& names) {
    XmlRow row;
    for (const auto& name : names)
        row.push_back(e.attribute(QString::fromStdString(name)).toStdString());
    return row;
}

// Calls each for every child element of the root tag named tag.
void EachNamedChild(std::string_view reply, const std::string& tag,
                    const std::function<void(const QDomElement&)>& each) {
    QDomDocument doc;
    const QDomElement root = Root(reply, doc);
    const QString name = QString::fromStdString(tag);
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.tagName() == name) each(c);
}

}  // namespace

bool IsWellFormed(std::string_view reply) {
    QDomDocument doc;
    return !Root(reply, doc).isNull();
}

std::vector<XmlRow> ReadTagAttr(std::string_view reply, const std::string& tag,
                                const std::vector<std::string>& names) {
    std::vector<XmlRow> rows;
    EachNamedChild(reply, tag, [&](const QDomElement& c) { rows.push_back(RowOf(c, names)); });
    return rows;
}

std::vector<XmlRow> ReadTagAttr2(std::string_view reply, const std::string& tag,
                                 const std::vector<std::string>& names) {
    std::vector<XmlRow> rows;
    EachNamedChild(reply, tag, [&](const QDomElement& c) {
        for (QDomElement g = c.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
            rows.push_back(RowOf(g, names));
    });
    return rows;
}

int LeadingNumber(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    bool negative = text[i] == '-';
    if (negative || text[i] == '+') ++i;
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n <= INT_MAX; ++i)
        n = n * 10 + (text[i] - '0');
    if (n > INT_MAX) n = INT_MAX;
    return int(negative ? -n : n);
}

Verdict Judge(std::string_view reply) {
    QDomDocument doc;
    const QDomElement root = Root(reply, doc);
    if (root.isNull()) return {40, 0};
    // The first child of the first ROOT that has one.
    for (QDomElement c = root.firstChildElement("ROOT"); !c.isNull();
         c = c.nextSiblingElement("ROOT")) {
        const QDomElement row = c.firstChildElement();
        if (row.isNull()) continue;
        const std::string number = row.attribute("NUMBER").toStdString();
        if (number == "0" || number == "38") return {};
        return {40, LeadingNumber(number)};
    }
    return {};
}

}  // namespace vido::hcpbest
