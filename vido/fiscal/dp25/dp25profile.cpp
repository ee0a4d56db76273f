/*
 * Supplies the DP 25's status table, its transport error texts and a framed Profile built from
 * them. Profile stores pointers to the function-local static table and to TransportText, so both
 * outlive every copy of the profile.
 */
#include "vido/fiscal/dp25/dp25profile.h"

#include "runtime/value.h"
#include "vido/fiscal/framed/devicetext.h"

namespace vido::dp25 {

const framed::StatusTable& StatusTable() {
    // Built once on first use; the entries stay in the order in which they are tested.
    static const framed::StatusTable table = {
        {1, 0, true, "Sintaksna greska"},
        {1, 1, true, "Neispravna komanda"},
        {1, 2, true, "Datum i vreme nisu zadati"},
        {1, 3, true, "Displej nije povezan"},
        {2, 0, true, "Preveliki iznos"},
        {2, 1, true, "Komanda nije dozvoljena u zadatom fiskalnom modu"},
        {3, 0, true, "Nema papira"},
        {5, 0, true, "Greska pri upisu podataka u FM"},
        {5, 1, false, "PIB nije zadat"},
        {5, 2, false, "IBFM nije zadat"},
        {5, 4, true, "FM popunjena"},
        {6, 0, true, "FM u rezimu READONLY"},
        {6, 1, false, "FM nije formatirana"},
        {6, 3, false, "Stampac nieje u fisklanom modu"},
        {6, 4, false, "Poreske stope nisu zadate"},
    };
    return table;
}

std::string TransportText(int error) {
    switch (error) {
        case 11: return "COM port je već otvoren.";
        case 12: return "COM port se nemože otvoriti.";
        case 13: return "COM port se nemože inicirati.";
        case 21: return "COM port nije otvoren.";
        case 22: return "COM port se nemože zatvoriti.";
        case 31: return "Uređaj se ne odaziva.";
        case 32: return "Poslata poruka ka FP-u nije ispravna.";
        case 41: return "Čeksum primljene poruke nije ispravan.";
        case 42: return "Poruka je oštećena.";
        case 43: return "Poruka oštećena, čeksum nije ispravan.";
        // Any number not listed gives an empty text.
        default: return "";
    }
}

framed::Profile Profile() {
    framed::Profile p;
    p.label = "FpDp25";
    p.status = &StatusTable();
    // The MaxLength of 22 equals dp25::kNameWidth, the width article names are sized to.
    p.limits = {{"MaxKusurCek", rt::Value(0)}, {"MaxLength", rt::Value(22)}};
    p.handshake = false;
    p.testPlu = kTestPlu;
    p.displayTable = framed::kCpFprLat;
    p.boxTitle = "Greska !";
    p.numberedBox = false;
    p.transportText = &TransportText;
    p.matchReply = false;
    // The wait takes any reply rather than a matching one, and keeps the last reply when none
    // comes.
    p.keepLastReply = true;
    return p;
}

}  // namespace vido::dp25
