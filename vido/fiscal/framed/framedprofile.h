#pragma once
// What one model of the framed printers differs in, given to the driver class when it is
// made: the status bits and texts of its device errors, the label of its error box, the
// payment limits Create sets, the hardware handshake of its port, the number of its test
// article (never given to a sold article) and the device table of its customer display.

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/value.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/framed/framedprotocol.h"

namespace vido::framed {

struct Profile {
    std::string label;
    const StatusTable* status = nullptr;
    // The application settings Create writes (MaxKusurCek, MaxLength, ...).
    std::vector<std::pair<std::string, rt::Value>> limits;
    bool handshake = true;
    long long testPlu = 0;
    std::string displayTable;  // kCpFprCyr or kCpFprLat

    // The error box: a fixed title (empty: "Greska [label:command]"), whether its text
    // leads with the error number, and the texts of the transport errors (SerialErrorText
    // when null).
    std::string boxTitle;
    bool numberedBox = true;
    std::string (*transportText)(int error) = nullptr;
    // The wait for a reply: whether a sound reply to another request is dropped.
    bool matchReply = true;
    // Device numbers the receipt's upkeep never gives besides the test article's.
    std::vector<long long> alsoReserved;
    // The numbers deleting all articles takes out of the device: from, up to below.
    long long deleteFrom = LLONG_MIN;
    long long deleteBelow = kTestPlu;
    // Deleting all articles after a failed read still deletes the articles read.
    bool deleteWhatWasRead = false;
    // The "I" count bounds a reading of the article list; otherwise only a number that
    // does not go up ends it.
    bool countBoundsArticles = true;
    // A reply that never came leaves the fields of the reply before (no reader takes them
    // for its own: each reads only after its own exchange answered).
    bool keepLastReply = false;
    // Article commands answered with a device error still report the reply's own flag.
    bool flagDespiteDeviceError = false;
    // The data of the sale commands (52) for one line.
    std::vector<std::string> (*saleLines)(long long plu, double quantity) = SaleLineData;
    // Payments (53) carry "+" before a positive amount.
    bool paymentPlus = true;
    // Case flag of the cashier's surname on the receipt header.
    std::string surnameCase = "F";
    // Data of the interim report (69).
    std::string interimData = "2N";
    // The day report: where the day-sums reply (110) keeps cash, cheque and card, whether
    // the report's number is read with 64 after the Z report (else it is the Z reply's
    // first field), and whether the cashier is asked before a Z report whose day sums
    // could not be read.
    DaySumFields daySums = kGalebDaySums;
    bool zNumberFrom64 = true;
    bool askWithoutDaySums = false;
};

// The serial printers: "Fp550", hardware handshake, test article 65000, Cyrillic display.
Profile GalebProfile();

}  // namespace vido::framed
