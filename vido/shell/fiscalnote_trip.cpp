#include "vido/shell/fiscalnote_trip.h"

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"

namespace vido::notetrip {

namespace {

std::string& Kept() {
    static std::string kept;
    return kept;
}

relata::PgFailure::Kind Failure() {
    return oPg ? oPg->LastFailure().kind : relata::PgFailure::Kind::Connection;
}

void Forget(const std::string& carried) {
    // Only what the trip carried; anything kept since stays for the next one.
    std::string& kept = Kept();
    if (kept.compare(0, carried.size(), carried) == 0) kept.erase(0, carried.size());
}

// The round trip that carried `carried` is over. Refused by the server, it is written on its
// own: the refusal may have been the trip's own statements'. Refused again, it is given up.
void Settled(const std::string& carried, relata::PgFailure::Kind failure) {
    using Kind = relata::PgFailure::Kind;
    if (carried.empty()) return;
    bool done = failure == Kind::None;
    if (failure == Kind::Server)
        done = relata::PGEXECREPEATABLE(nullptr, carried) || Failure() == Kind::Server;
    if (done) Forget(carried);
}

}  // namespace

void Keep(const std::string& text) { Kept() += text; }

std::shared_ptr<relata::TResult> Use(const std::string& text) {
    const std::string carried = Kept();
    std::shared_ptr<relata::TResult> res = relata::PGUSE(nullptr, carried + text);
    const relata::PgFailure::Kind failure = res ? Failure() : relata::PgFailure::Kind::Connection;
    Settled(carried, failure);
    if (failure == relata::PgFailure::Kind::None) return res;
    relata::PGCLOSE(res);
    return nullptr;
}

bool Exec(const std::string& text) {
    const std::string carried = Kept();
    if (carried.empty() && text.empty()) return true;
    const bool ran = relata::PGEXECREPEATABLE(nullptr, carried + text);
    Settled(carried, ran ? relata::PgFailure::Kind::None : Failure());
    return ran;
}

bool Flush() { return Exec(""); }

}  // namespace vido::notetrip
