#include "vido/fiscal/fpforgottenarticle.h"

#include <algorithm>

namespace vido {

FpMirrorRow FpMirrorRowOf(const FpLine& line) {
    FpMirrorRow row;
    row.naziv = line.naziv;
    row.sifra = line.orgsifra;
    row.jm = line.jm;
    row.tarifa = line.tarifa;
    row.plu = line.plu;
    row.cena = line.cena;
    return row;
}

namespace {

// Whether the device holds row's article under its number once it was programmed again.
bool Programmed(const FpMirrorRow& row, const FpArtikliUpkeep::Options& hooks) {
    const FpProgrammed reply = hooks.program ? hooks.program(row) : FpProgrammed(true);
    if (reply.kind == FpProgrammed::Taken) return true;
    if (reply.kind != FpProgrammed::Exists || !hooks.readBack) return false;
    const FpHeldArticle held = hooks.readBack(row.plu);
    return held.state == FpHeldArticle::Present && FpSameArticleName(held.naziv, row.naziv);
}

}  // namespace

bool FpSendKnowingArticles(const FpForgottenArticle& hooks) {
    if (hooks.send(true)) return true;
    if (!hooks.unknown()) return false;
    std::vector<long long> programmed;
    for (const FpLine& line : hooks.lines()) {
        // A line without a number never reaches the device; one number is one article.
        if (line.plu <= 0 || std::count(programmed.begin(), programmed.end(), line.plu)) continue;
        // A refusal here has shown its own box: the sale stops at it.
        if (!Programmed(FpMirrorRowOf(line), hooks.articles)) return false;
        programmed.push_back(line.plu);
    }
    // Once only: a device that still does not know it stops the sale, with its box.
    return hooks.send(false);
}

FpKnown FpMakeArticlesKnown(const std::vector<FpLine>& lines,
                            const FpArtikliUpkeep::Options& hooks) {
    if (!hooks.readBack) return FpKnown::All;
    std::vector<long long> asked;
    for (const FpLine& line : lines) {
        if (line.plu <= 0 || std::count(asked.begin(), asked.end(), line.plu)) continue;
        asked.push_back(line.plu);
        const FpHeldArticle held = hooks.readBack(line.plu);
        if (held.state == FpHeldArticle::Unknown) return FpKnown::Silent;
        if (held.state == FpHeldArticle::Absent && !Programmed(FpMirrorRowOf(line), hooks))
            return FpKnown::Refused;
    }
    return FpKnown::All;
}

}  // namespace vido
