/*
 * Builds the Galeb family's framed profiles: a shared status table, a base profile, and the 350
 * and Fp600 variants derived from it.
 */
#include "vido/fiscal/gpgaleb/gpgalebprofile.h"

#include "vido/fiscal/framed/devicetext.h"

namespace vido::gpgaleb {

const framed::StatusTable& StatusTable() {
    // Built once on first use; the static keeps the address that each profile stores valid.
    static const framed::StatusTable table = [] {
        framed::StatusTable t;
        // The same bits as the other framed printers, but the cover bit is not tested.
        for (const framed::StatusEntry& e : framed::GalebStatusTable())
            if (!(e.byte == 2 && e.bit == 5)) t.push_back(e);
        const framed::StatusTable texts = {
            {1, 0, true, "Sintaksana greska", false},
            {2, 5, true, "Poklopac stampaca otvoren", false},
            {3, 1, true, "Preostalo je malo papira", false},
            {3, 3, true, "Otvoren fiskalni isecak", false},
            {3, 4, true, "Otvoren nefiskalni isecak", false},
            {5, 3, true, "Preostalo je manje od 50 upisa u FM", false},
        };
        t.insert(t.end(), texts.begin(), texts.end());
        return t;
    }();
    return table;
}

framed::Profile GpGalebProfile(long long testPlu, framed::DaySumFields daySums) {
    framed::Profile p;
    p.label = "Fp600";
    p.status = &StatusTable();
    p.limits = {{"MaxKusurCek", rt::Value(0)}, {"MaxLength", rt::Value(30)}};
    p.handshake = false;
    p.testPlu = testPlu;
    p.displayTable = framed::kCpFprCyr;
    p.alsoReserved = {1};  // the family's test article keeps 1 even where it has another
    p.deleteFrom = 2;
    p.deleteBelow = LLONG_MAX;
    p.deleteWhatWasRead = true;
    p.countBoundsArticles = false;
    p.keepLastReply = true;
    p.flagDespiteDeviceError = true;
    p.saleLines = framed::ExactSaleLineData;
    p.paymentPlus = false;
    p.surnameCase = "*";
    p.interimData = "2";
    p.daySums = daySums;
    p.zNumberFrom64 = false;
    p.askWithoutDaySums = true;
    return p;
}

// The 350 uses test article 10000 and its own day-sum field positions.
framed::Profile GpGaleb350Profile() { return GpGalebProfile(10000, {1, 4, 3}); }

framed::Profile Fp600Profile() {
    // Fp600 drops the extra reserved article, changes the delete bounds to everything below
    // kTestPlu, and reads the Z number through command 64.
    framed::Profile p = GpGalebProfile(framed::kTestPlu);
    p.alsoReserved.clear();
    p.deleteFrom = LLONG_MIN;
    p.deleteBelow = framed::kTestPlu;
    p.zNumberFrom64 = true;
    return p;
}

}  // namespace vido::gpgaleb
