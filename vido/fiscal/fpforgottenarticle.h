#pragma once
// A sale the device refuses because it does not know an article the mirror fp_artikli says
// it holds (the device was reset, or the mirror was kept through a change of device): the
// mirror was wrong, not the sale. The articles are programmed again under the numbers the
// mirror gives them, once, and the same command goes again; a second refusal stops the sale
// as any refusal does. The same for every driver whose device answers an unknown article by
// a code of its own: the driver tells how it sends, how it reads that code and how it
// programs an article.
//
// The command is the one already recorded as sent: the device refused it and printed
// nothing of it, so sending it again keeps that record true.

#include <functional>
#include <vector>

#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpreceiptlines.h"

namespace vido {

struct FpForgottenArticle {
    // Sends the sale command; true when the device took it. quiet: the refusal for an
    // unknown article shows no box (it is mended here), any other refusal does.
    std::function<bool(bool quiet)> send;
    // Whether the device's last refusal said that it knows no such article.
    std::function<bool()> unknown;
    // How the driver programs an article and reads one back: the mirror upkeep's hooks.
    // An article the device says it holds already counts when it is the same one.
    FpArtikliUpkeep::Options articles;
    // The lines the command sells, asked only after a refusal for an unknown article.
    std::function<std::vector<FpLine>()> lines;
};

// The mirror row of a sale line's article, as programming it needs it.
FpMirrorRow FpMirrorRowOf(const FpLine& line);

// True when the device took the command, at once or after the articles of its lines (each
// number programmed once) were programmed again.
bool FpSendKnowingArticles(const FpForgottenArticle& hooks);

// Before a receipt opens, for a device that can be asked for an article and programs none
// while a receipt is open: each article of the lines (each number once) that the device says
// it does not hold is programmed again as the mirror holds it. A device that forgot articles
// (reset, or mid-receipt) then cannot stop the sale's next receipt.
enum class FpKnown {
    All,      // the device holds every article of the lines
    Refused,  // it refused one (its box has been shown)
    Silent,   // it did not answer
};
FpKnown FpMakeArticlesKnown(const std::vector<FpLine>& lines,
                            const FpArtikliUpkeep::Options& hooks);

}  // namespace vido
