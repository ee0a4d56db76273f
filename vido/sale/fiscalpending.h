#pragma once
// The durable note that a receipt is being (or was) fiscalised while its document row is
// not stored yet (table vido_fiskal). Written before the device prints, marked when the
// device completed the receipt, removed together with the storing of the document.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/money.h"

namespace vido {

class TType;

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
};

// The payment record's members (Izn, Got, Cek, Kre, Rac) into a note, and back.
void PendingPayment(PendingReceipt& p, const TType& pay);
void PaymentOf(const PendingReceipt& p, TType& pay);

// Writes (or replaces) the note of kid + dokid with its lines. False when the server refused.
bool SavePending(const PendingReceipt& p);
// The working year's note of kid + dokid (a number of another year is another document).
std::optional<PendingReceipt> LoadPending(const std::string& kid, const std::string& dokid);
bool DropPending(const std::string& kid, const std::string& dokid);
// The statement that removes the note, to run in one text with the document's insert.
std::string DropPendingSql(const std::string& kid, const std::string& dokid);
// Notes of a register whose document was never stored in the note's year, oldest first.
std::vector<PendingReceipt> UnstoredPending(const std::string& kid, const std::string& objekat);

// Whether the note belongs to a year other than the working one.
bool OtherYear(const PendingReceipt& p);
// The statements to put before and after a note's store so that the tables it names
// unqualified are the note's year's; both empty for the working year. Run in one text with
// the store, a failure undoes the first with the rest.
std::pair<std::string, std::string> NoteYearPath(const PendingReceipt& p);

}  // namespace vido
