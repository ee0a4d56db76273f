// The sale's articles as the device holds them: those it lacks (it was reset, or the mirror
// was kept through a change of device) programmed before the receipt opens; a line of an
// article the device forgot after that is programmed again and sent again, once, where the
// device programs articles while a receipt is open.
#include "vido/fiscal/fpforgottenarticle.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

namespace {

// The device's refusal of a sale line of a number it holds no article under.
constexpr int kDeviceError = 51;
constexpr int kUnknownArticle = 18;
// The device's refusal to program an article while a receipt is open.
constexpr int kReceiptBegun = 31;

}  // namespace

bool TFpHcp::SellLine(const FpLine& line, long long thousandths, bool opened) {
    // Before the receipt opens the device was just asked for its articles (KnownArticles).
    if (!opened) return SendSaleLine("30", line.plu, thousandths);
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
    // A device that programs nothing while the receipt is open says so without a box: the
    // receipt's beginning is closed then.
    const auto program = hooks.articles.program;
    hooks.articles.program = [this, program](const FpMirrorRow& row) {
        quietCode_ = kReceiptBegun;
        const FpProgrammed reply = program(row);
        quietCode_ = 0;
        return reply;
    };
    return FpSendKnowingArticles(hooks);
}

bool TFpHcp::ArticleForgotten() const {
    return nError == kDeviceError && (nErrSub == kUnknownArticle || nErrSub == kReceiptBegun);
}

std::string TFpHcp::KnownArticles(const std::vector<FpLine>& sale) {
    FpArtikliUpkeep::Options hooks = ArticleOptions();
    // An article the device does not hold is no error here.
    const auto readBack = hooks.readBack;
    hooks.readBack = [this, readBack](long long plu) {
        quietCode_ = kUnknownArticle;
        FpHeldArticle held = readBack(plu);
        quietCode_ = 0;
        return held;
    };
    switch (FpMakeArticlesKnown(sale, hooks)) {
        case FpKnown::All: return "";
        case FpKnown::Refused: return fpstop::kLineRefused;
        case FpKnown::Silent: return fpstop::kNoAnswerUnpaid;
    }
    return "";
}

}  // namespace vido
