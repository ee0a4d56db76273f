// A receipt document refused for an article the device no longer knows although the mirror
// says it holds it: the receipt's articles are programmed again and the document sent
// again, once.
#include "vido/fiscal/fpforgottenarticle.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"

namespace vido {

namespace {

// The service's refusal of a line of a number the device holds no article under.
constexpr int kUnknownArticle = 18;

}  // namespace

bool TFpHcpBest::SendReceipt(const std::string& dokId, const std::string& document,
                             Awaited awaited) {
    FpForgottenArticle hooks;
    hooks.send = [&](bool quiet) {
        return Message(document, quiet ? kUnknownArticle : 0, awaited);
    };
    hooks.unknown = [this] { return last_ == Sent::Refused && nErrFp == kUnknownArticle; };
    hooks.lines = [&dokId] { return FpReceiptLines(dokId).Lines(); };
    hooks.articles = UpkeepOptions();
    return FpSendKnowingArticles(hooks);
}

}  // namespace vido
