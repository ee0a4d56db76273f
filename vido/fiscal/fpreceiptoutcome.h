#pragma once
// How a fiscal receipt ended, as Racun hands it back: the payment record saying what the
// device took, and whether the device completed the receipt (the completion member of the
// result, and the text that stopped it).
//
// A driver that pays part by part records the parts the device accepted, those an earlier
// closing of the same receipt got it to take included, each as the kind it went as; whatever
// was still open and then paid in cash (RacunPlati, or the rest after a refused part) goes to
// cash, and a refused part is removed. Upl and Pov are written again: cash tendered above the
// amount is the change. A close whose answer was lost is settled by asking the device's
// receipt state, a bounded number of times; never by closing again.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "runtime/value.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

class TType;

class FpReceiptOutcome {
public:
    // The parts the device accepted; cheque holds cheque and transfer together.
    struct Taken {
        rt::Money cash, cheque, card;
        bool all = false;  // every part of the record accepted as given

        // The part added to its kind.
        void Add(const FpPaidPart& part);
        // The parts summed kind by kind (all false).
        static Taken Of(const std::vector<FpPaidPart>& parts);
    };

    // pay made to say what the device took: taken, then rest (paid in cash afterwards) added
    // to the cash. Left alone when every part was taken as given and nothing else was paid.
    static void Record(TType& pay, const Taken& taken, rt::Money rest = {});

    // What goes on a receipt whose payment has begun: the recorded parts the device did not
    // take (left) where they still come to the amount due, else the due in cash; nothing when
    // nothing is due.
    static std::vector<FpPaidPart> StillToPay(const std::vector<FpPaidPart>& left, rt::Money due);

    // After a close whose answer was lost: askOpen reports whether the receipt is still
    // open (nullopt: no answer); asked at most times times. True when the device reports it
    // closed; *lost when it never answered.
    static bool ClosedAfterAll(const std::function<std::optional<bool>()>& askOpen, int times,
                               bool* lost);

    // Racun's result: the record's pairs with the completion member, and the stop text. What
    // the note kept for its next round trip is written first (fiscalnote_trip.h).
    static rt::Value Result(const TType& pay, bool completed, const std::string& stopped = "");
};

}  // namespace vido
