#pragma once
// A cheap look over an XML text from a device program or service while it arrives:
// where its root element closes (the reply is whole), and whether an element nests
// deeper or carries more attributes than any honest reply has (refused before any parser
// spends time on it). Linear in the text however it arrives; comments, CDATA,
// declarations and processing instructions are stepped over.

#include <cstddef>
#include <string_view>

namespace vido {

struct XmlBounds {
    int maxDepth = 64;
    int maxAttributes = 64;
    long maxElements = 1L << 30;
};

class XmlScan {
public:
    explicit XmlScan(XmlBounds bounds = {}) : bounds_(bounds) {}

    // Goes on over text, everything collected so far (it only grows at its end).
    void Feed(std::string_view text);
    // The root element has closed.
    bool Whole() const { return whole_; }
    // An element lies deeper, or carries more attributes, or there are more elements than
    // the bounds allow.
    bool Refused() const { return refused_; }

private:
    enum class Kind { None, Comment, Cdata, Instruction, Declaration, EndTag, StartTag };
    Kind Classify(std::string_view rest) const;
    // Steps over the construct begun at pos_; false while its end has not arrived.
    bool Finish(std::string_view text);
    bool FinishStartTag(std::string_view text);
    bool FinishAt(std::string_view text, std::string_view end);
    void Closed(std::size_t next);

    XmlBounds bounds_;
    std::size_t pos_ = 0;   // where the construct being read begins
    std::size_t from_ = 0;  // how far into it the text has been looked at
    Kind kind_ = Kind::None;
    char quote_ = 0;
    int attributes_ = 0;
    long elements_ = 0;
    bool subset_ = false;  // a document type's inner subset, ended by "]>"
    int depth_ = 0;
    bool whole_ = false;
    bool refused_ = false;
};

// True when no element of the whole text lies deeper, or carries more attributes, than
// the bounds allow.
bool WithinXmlBounds(std::string_view text, XmlBounds bounds = {});

}  // namespace vido
