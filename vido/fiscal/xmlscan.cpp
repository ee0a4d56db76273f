/*
 * Scans an XML text that may still be arriving. Between calls it keeps where the current construct
 * began (pos_) and how far into it the text has been read (from_), so each Feed resumes where the
 * last one stopped instead of rescanning. Feed finds the next '<', Classify names the construct
 * from at most its first four characters, and Finish steps to that construct's end. A construct
 * whose end has not arrived leaves its state for the next Feed with the longer text. Start and end
 * tags keep a depth count whose return to zero marks the reply whole, and the bounds are checked
 * while tags are read.
 */
#include "vido/fiscal/xmlscan.h"

#include <algorithm>

namespace vido {

XmlScan::Kind XmlScan::Classify(std::string_view rest) const {
    // Too short to tell: for example, "<!" alone could still begin CDATA, a comment or a
    // declaration, so Feed waits for more.
    if (rest.size() < 2) return Kind::None;
    if (rest[1] == '/') return Kind::EndTag;
    if (rest[1] == '?') return Kind::Instruction;
    if (rest[1] != '!') return Kind::StartTag;
    if (rest.size() < 3) return Kind::None;
    if (rest[2] == '[') return Kind::Cdata;
    if (rest[2] != '-') return Kind::Declaration;
    return rest.size() < 4 ? Kind::None : Kind::Comment;
}

void XmlScan::Feed(std::string_view text) {
    // Stops once the root has closed or the text is refused, so text after the root is not looked
    // at and a refusal stays.
    while (!whole_ && !refused_) {
        if (kind_ == Kind::None) {
            const std::size_t lt = text.find('<', pos_);
            if (lt == std::string_view::npos) {
                // No '<' in the rest, so the next Feed searches only the text added after this
                // end.
                pos_ = text.size();
                return;
            }
            pos_ = lt;
            kind_ = Classify(text.substr(pos_));
            if (kind_ == Kind::None) return;  // too little of it yet to tell
            // Reading starts after the '<', and the state kept for each construct is reset here.
            from_ = pos_ + 1;
            quote_ = 0;
            attributes_ = 0;
            subset_ = false;
        }
        if (!Finish(text)) return;
    }
}

bool XmlScan::Finish(std::string_view text) {
    switch (kind_) {
        case Kind::Comment: return FinishAt(text, "-->");
        case Kind::Cdata: return FinishAt(text, "]]>");
        case Kind::Instruction: return FinishAt(text, "?>");
        case Kind::Declaration:
            // from_ is kept across calls, so an unfinished declaration resumes at its next
            // character; a '[' switches to searching for "]>".
            for (; from_ < text.size() && !subset_; ++from_) {
                if (text[from_] == '[') subset_ = true;
                if (text[from_] == '>') return FinishAt(text, ">");
            }
            return subset_ && FinishAt(text, "]>");
        case Kind::EndTag:
            if (!FinishAt(text, ">")) return false;
            // The root's end tag brings depth_ back to 0: the reply is whole.
            if (--depth_ == 0) whole_ = true;
            return true;
        case Kind::StartTag: return FinishStartTag(text);
        case Kind::None: break;
    }
    return true;
}

bool XmlScan::FinishAt(std::string_view text, std::string_view end) {
    const std::size_t at = text.find(end, from_);
    if (at == std::string_view::npos) {
        // The end may already have begun in what has arrived.
        from_ = std::max(from_, text.size() >= end.size() ? text.size() - end.size() + 1 : 0);
        return false;
    }
    Closed(at + end.size());
    return true;
}

bool XmlScan::FinishStartTag(std::string_view text) {
    for (; from_ < text.size(); ++from_) {
        const char c = text[from_];
        if (quote_) {
            if (c == quote_) quote_ = 0;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (c == '=' && ++attributes_ > bounds_.maxAttributes) {
            refused_ = true;
            return false;
        } else if (c == '>') {
            // from_ is past the '<' here, so from_ - 1 stays inside the text; in "<a/>" the '/'
            // just before '>' marks an element that opens no level.
            const bool empty = text[from_ - 1] == '/';
            Closed(from_ + 1);
            if (++elements_ > bounds_.maxElements) {
                refused_ = true;
                return false;
            }
            // An empty root element makes the reply whole at once.
            if (empty && depth_ == 0) whole_ = true;
            if (!empty && ++depth_ > bounds_.maxDepth) refused_ = true;
            return true;
        }
    }
    return false;
}

void XmlScan::Closed(std::size_t next) {
    // Both positions move past the construct, so the next search for '<' starts right after it.
    pos_ = from_ = next;
    kind_ = Kind::None;
}

bool WithinXmlBounds(std::string_view text, XmlBounds bounds) {
    XmlScan scan(bounds);
    // Whole is not consulted, so a text cut short passes as long as what is there keeps within the
    // bounds.
    scan.Feed(text);
    return !scan.Refused();
}

}  // namespace vido
