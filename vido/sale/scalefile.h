#pragma once
// The label scale's article file: one fixed record of 285 bytes per scale code (a
// 7-character barcode beginning with "2"), with the article's price and name, in the
// file's single-byte code page. Building the records is pure; reading the codes and
// writing the file are separate steps.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

#include "runtime/value.h"

namespace vido {

inline constexpr int kScaleRecordSize = 285;
inline constexpr int kScaleNameWidth = 250;

// Every barcode of the scale's shape, whatever its status, in barcode order.
inline constexpr const char* kScaleCodesSql =
    "select b.barkod, a.naziv, a.cena\r\n"
    "from (select sifra, barkod from artikli_barkod where left(barkod,1)='2' and "
    "length(barkod)=7) b\r\n"
    "left outer join artikli a on a.sifra=b.sifra\r\n"
    "order by b.barkod;\r\n";

// One character per byte of the code page (1250, 852, ...); a character the page lacks
// becomes "?".
std::string ToSingleByte(std::u32string_view text, int codePage);

// The record of one scale code, control characters of the name as blanks; nullopt when it
// cannot be written: no article behind the
// code (no name or no price), or a price outside 0 .. 9999.99.
std::optional<std::string> ScaleRecord(const std::string& code, const rt::Value& name,
                                       const rt::Value& price, int codePage);

struct ScaleText {
    std::string bytes;  // the records, in barcode order
    int records = 0;
    int skipped = 0;  // codes without a record
};

// Runs the query on the default connection (a failure shows the library's message and
// reads as no codes) and builds the file's text.
ScaleText ReadScaleText(int codePage);

// Writes the bytes as the whole file (created or emptied first); false when it could not.
bool WriteScaleFile(const QString& path, const std::string& bytes);

// Starts the loader with the arguments, no shell, and waits for it; true when it ran and
// exited with 0.
bool RunScaleLoader(const QString& program, const QStringList& arguments);

}  // namespace vido
