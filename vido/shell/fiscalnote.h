#pragma once
// The durable note that a receipt is being (or was) fiscalised while its document row is
// not stored yet (table vido_fiskal). Written before the device prints, told each line the
// device acknowledged with its next write (vido_fiskal_ack), marked when the device
// completed the receipt, removed together with the storing of the document. The sale
// screen, the start-up and every fiscal family read and update it here only.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/money.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

class TFpDriver;
class TType;

// A line (or one sale command of it) the device acknowledged, as the device sells it.
struct FpAckedLine {
    long long plu = 0;
    double kol = 0;  // to three decimals
    rt::Money cena;
    std::size_t line = 0;  // the document's line it sells, from 0 in entry order

    rt::Money Amount() const { return rt::Money::Times(kol, cena); }
    bool operator==(const FpAckedLine& o) const;
};

struct PendingReceipt {
    std::string kid, dokid, tip;
    // The year whose schema ("posl" + year) holds the document and its lines; empty: the
    // working year.
    std::string dokGodina;
    rt::Money iznos, got, cek, kre, ost;
    long long isecak = 0;
    std::string partner, lnkDokId;
    bool zavrsen = false;
    long long mark = -1;  // the device's mark before the receipt began (TFpDriver::ReceiptMark)
    bool stampa = false;  // print the invoice once stored
    // A collection of credit sales: the invoice's report type, and the year and oids of
    // the collected credit lines.
    std::string rptTip;
    std::string godina;
    std::vector<long long> stavke;
    // What the device acknowledged of the receipt, in order (read with the note; written
    // by the drivers through NoteAcked).
    std::vector<FpAckedLine> acked;
    // The sale commands sent to the device for the receipt, in order, acknowledged or not
    // (read with the note; written by the drivers through NoteSent before each goes).
    std::vector<FpAckedLine> sent;
    // What the start-up's close of the receipt paid (NoteStartClose); nothing when it
    // did not close it.
    std::optional<rt::Money> closedAtStart;
    // The driver sent the command that opens the receipt (NoteOpening).
    bool opened = false;
    // How many of the document's lines the device printed, once decided (with zavrsen).
    std::optional<std::size_t> printedLines;
    // The note records everything that went to the device before it went (commands, payment
    // parts, the opening); false for a note an earlier version of the program left, whose
    // missing records are not known, never "not sent".
    bool recorded = true;
    // The cashier said nothing was printed while the device's figures could not be read: the
    // note stays, and nothing is sent, until they can be.
    bool saidNothing = false;
    // The payment parts recorded (fiscalnote_pay.h), as read with the note; nothing for a note
    // that was not read from the server.
    std::optional<std::vector<FpPaidPart>> paid;
};

// The payment record's members (Izn, Got, Cek, Kre, Rac) into a note, and back.
void PendingPayment(PendingReceipt& p, const TType& pay);
void PaymentOf(const PendingReceipt& p, TType& pay);

// Writes (or replaces) the note of kid + dokid with its lines. False when the server refused.
bool SavePending(const PendingReceipt& p);
// The working year's note of kid + dokid (a number of another year is another document).
std::optional<PendingReceipt> LoadPending(const std::string& kid, const std::string& dokid);
// The same, telling a note that could not be read (*failed, the server's message shown) from
// no note: a closing must not take the one for the other.
std::optional<PendingReceipt> LoadPending(const std::string& kid, const std::string& dokid,
                                          bool* failed);
bool DropPending(const std::string& kid, const std::string& dokid);
// The statement that removes the note, to run in one text with the document's insert.
std::string DropPendingSql(const std::string& kid, const std::string& dokid);
// Notes of a register whose document was never stored in the note's year, oldest first;
// *failed (when given) when they could not be read.
std::vector<PendingReceipt> UnstoredPending(const std::string& kid, const std::string& objekat,
                                            bool* failed = nullptr);
// What the start-up's close of the receipt brought it to, recorded before the close goes
// (vido_fiskal_start), or nothing to forget it.
[[nodiscard]] bool NoteStartClose(const std::string& kid, const std::string& dokid,
                                  std::optional<rt::Money> amount);

// Records, before it goes to the device, that sale command `pos` (from 0, in the order sent)
// of dokId's noted receipt is being sent; what the note held from pos on is replaced (the
// acknowledgements from pos on with it). False when there is no note of dokId or the server
// refused: nothing may be sent then.
[[nodiscard]] bool NoteSent(const std::string& dokId, std::size_t pos, const FpAckedLine& line);
// Records, in one round trip, that the sale commands `lines` go to the device for dokId's
// noted receipt from `from` on (a driver that hands the device the document whole). False as
// NoteSent.
[[nodiscard]] bool NoteSentAll(const std::string& dokId, std::size_t from,
                               const std::vector<FpAckedLine>& lines);
// Records a whole document about to be sent anew for dokId's noted receipt, its commands
// from the first on, as NoteSentAll in one round trip, but only while the note records no
// payment part (fiscalnote_pay.h): a document never goes after a payment that may have
// finished the receipt. Paid: nothing was recorded for that reason.
enum class DocumentNoted { Written, Paid, Failed };
[[nodiscard]] DocumentNoted NoteDocumentSent(const std::string& dokId,
                                             const std::vector<FpAckedLine>& lines);
// Records, before it goes, that the command opening dokId's receipt is sent: a receipt the
// device then holds open is this sale's, empty or not. False as NoteSent.
[[nodiscard]] bool NoteOpening(const std::string& dokId);
// The sent sale commands of dokId's note, in order, acknowledged or not.
std::vector<FpAckedLine> NotedSent(const std::string& dokId);

// Records that the device acknowledged line pos (from 0, in the order sent) of the noted
// receipt of dokId (the settings' register); what the note held from pos on is replaced. The
// record goes with the note's next round trip (fiscalnote_trip.h), the next line's NoteSent
// or the payment's NotePaid, and is written before anything reads the note: true. A note
// that is gone by then takes none; a write that fails fails that round trip.
[[nodiscard]] bool NoteAcked(const std::string& dokId, std::size_t pos, const FpAckedLine& line);
// Records the acknowledgement of the sale commands `lines` from `from` on, as NoteAcked: all
// of them with the note's next round trip.
[[nodiscard]] bool NoteAckedAll(const std::string& dokId, std::size_t from,
                                const std::vector<FpAckedLine>& lines);
// The acknowledged lines of dokId's note (the settings' register), in order.
std::vector<FpAckedLine> NotedAcked(const std::string& dokId);
// How many of the first lines are exactly the acknowledged ones: acked.size() when the
// lines begin with them, nothing otherwise.
std::optional<std::size_t> AckedPrefix(const std::vector<FpAckedLine>& acked,
                                       const std::vector<FpAckedLine>& lines);

// Whether the note belongs to a year other than the working one.
bool OtherYear(const PendingReceipt& p);
// The statements to put before and after a note's store so that the tables it names
// unqualified are the note's year's; both empty for the working year. Run in one text with
// the store, a failure undoes the first with the rest.
std::pair<std::string, std::string> NoteYearPath(const PendingReceipt& p);

}  // namespace vido
