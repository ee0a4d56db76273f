#pragma once
// Stores the day's totals a fiscal device reported with its daily (Z) report as a document
// of the register: a row of vido_report and its vido_dok row of kind "250".

#include <string>

#include "runtime/value.h"

namespace vido {

// The next stored-report identifier of this firm and register: register code + "250" +
// six digits ("" when the sequence is full or the number cannot be read).
std::string NextDailyReportId();

class TType;

// Sets the daily report record's members in their order to their starting values: Datum
// empty, Vreme "00:00:00", Broj, Iznos, Gotovina, Cek, Kartica and T0..T9 0.
void StartDailyReport(TType& report);

// aReport: the daily report record's {NAME, value} pairs (DATUM, VREME, BROJ, IZNOS,
// GOTOVINA, CEK, KARTICA, T0..T9). Both rows are written in one statement text, so they
// are stored together or not at all; the database's error text is shown on failure.
// True when stored.
bool DBIZVESTAJ(const rt::Value& aReport);

}  // namespace vido
