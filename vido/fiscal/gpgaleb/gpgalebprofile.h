#pragma once
// What the GpGaleb and Fp600 printers differ in from the other framed printers: the error
// box label "Fp600", no handshake, no change on cheque or card, the status bits as they
// test them, the Cyrillic display, their test article, the article range deleting all
// articles takes, one sale command per line, payments without "+", the surname's case on
// the receipt header, the interim report's data and the layout of the day report.

#include "vido/fiscal/framed/framedprofile.h"

namespace vido::gpgaleb {

// The status bits these printers test, and the texts of codes no bit raises.
const framed::StatusTable& StatusTable();

// TGpGaleb and its models: test article `testPlu` (never given to a sold article, nor 1),
// articles above 1 deleted, day sums cash, card, cheque in fields 1, 2, 3 (`daySums`).
framed::Profile GpGalebProfile(long long testPlu = 1, framed::DaySumFields daySums = {1, 3, 2});
// The Galeb 350: test article 10000, day sums in fields 1, 3 (card) and 4 (cheque).
framed::Profile GpGaleb350Profile();
// TFp600: test article 65000, articles below it deleted, the report number read with 64.
framed::Profile Fp600Profile();

}  // namespace vido::gpgaleb
