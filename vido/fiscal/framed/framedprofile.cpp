/*
 * Fills the Profile of the serial Galeb printers. Every field not set here keeps the default from
 * Profile's declaration.
 */
#include "vido/fiscal/framed/framedprofile.h"

#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/framed/framedcommands.h"

namespace vido::framed {

Profile GalebProfile() {
    Profile p;
    p.label = "Fp550";
    p.status = &GalebStatusTable();
    p.limits = {{"MaxKusurCek", rt::Value(500)}, {"MaxLength", rt::Value(30)}};
    p.handshake = true;
    p.testPlu = kTestPlu;
    p.displayTable = kCpFprCyr;
    return p;
}

}  // namespace vido::framed
