/*
 * Fills the SysPos settings row's device fields from the rig's class name and simulator arguments,
 * for the start-up to build its driver from.
 */
#include "tests/vido/faultmatrix/faultrig.h"

#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"

namespace vt {

void FaultRig::Settings() {
    const vido::FpArgs args = Args();
    // substr(1) drops the class name's first letter, so "TFpHcp" is stored as "FpHcp".
    SysPos->SetNoIVar("Pos_Driver", ClassName().substr(1));
    SysPos->SetNoIVar("Pos_File", args.file);
    SysPos->SetNoIVar("Pos_Ip", args.ip);
    SysPos->SetNoIVar("Pos_Port", args.port);
    SysPos->SetNoIVar("Pos_Speed", args.speed);
}

}  // namespace vt
