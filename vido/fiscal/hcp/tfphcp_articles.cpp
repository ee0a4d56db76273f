// A sale line of an article the device no longer knows although the mirror says it holds
// it: the article is programmed again and the line sent again, once.
#include "vido/fiscal/fpforgottenarticle.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

namespace {

// The device's refusal of a sale line of a number it holds no article under.
constexpr int kDeviceError = 51;
constexpr int kUnknownArticle = 18;

}  // namespace

bool TFpHcp::SellLine(const FpLine& line, long long thousandths) {
    FpForgottenArticle hooks;
    hooks.send = [&](bool quiet) {
        quietCode_ = quiet ? kUnknownArticle : 0;
        const bool taken = SendSaleLine("30", line.plu, thousandths);
        quietCode_ = 0;
        return taken;
    };
    hooks.unknown = [this] { return nError == kDeviceError && nErrSub == kUnknownArticle; };
    hooks.lines = [&line] { return std::vector<FpLine>{line}; };
    hooks.articles = ArticleOptions();
    return FpSendKnowingArticles(hooks);
}

}  // namespace vido
