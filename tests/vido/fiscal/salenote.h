#pragma once
// The note the sale window writes before it asks a driver for the receipt: a driver that
// records what it sends finds it there.

#include <gtest/gtest.h>

#include <string>

#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/shell/fiscalnote.h"

namespace vt {

// The note of the sale dokId of the settings' register, begun at mark: written, or kept
// with its records when it stands (as the next End of the same sale does).
inline void NoteSale(const std::string& dokId, long long mark = -1) {
    vido::PendingReceipt note;
    note.kid = ::SysPos->Get("Kli_Sifra").ToText();
    note.dokid = dokId;
    note.tip = "S";
    note.mark = mark;
    EXPECT_TRUE(vido::SavePending(note));
}

}  // namespace vt
