/*
 * SQL statements with $ parameters for an article's barcodes, plus BarcodeStep, which picks the
 * statement for a correction. The choice depends on whether the old and new barcodes are blank
 * after trimming.
 */
#include "vido/master/artbarkod.h"

#include "runtime/text.h"

namespace vido {

// Inserts the new barcode as active first; the update then excludes it by barkod<> and deactivates
// the rest.
const char* const kBcdAddActive =
    "insert into artikli_barkod (barkod,sifra,status)\r\n"
    "values ($BARKOD,$SIFRA,true);\r\n"
    "\r\n"
    "update artikli_barkod set status=false\r\n"
    "where barkod<>$BARKOD and sifra=$SIFRA;\r\n";

namespace {

const char* const kBcdAddNew =
    "insert into artikli_barkod (barkod,sifra,status)\r\n"
    "values ($NEWBARKOD,$SIFRA,true);\r\n"
    "\r\n"
    "update artikli_barkod set status=false\r\n"
    "where barkod<>$NEWBARKOD and sifra=$SIFRA;\r\n";
const char* const kBcdDeleteOld =
    "delete from artikli_barkod\r\n"
    "where barkod=$OLDBARKOD and sifra=$SIFRA;\r\n";
const char* const kBcdRename =
    "update artikli_barkod set barkod=$NEWBARKOD\r\n"
    "where barkod=$OLDBARKOD and sifra=$SIFRA;\r\n";

}  // namespace

// Old and new both set gives a rename, only old gives a delete, only new gives an add, and neither
// gives nullptr: ("", "123") selects kBcdAddNew.
const char* BarcodeStep(std::string_view oldBarkod, std::string_view newBarkod) {
    const bool hadOld = !rt::AllTrim(oldBarkod).empty();
    const bool hasNew = !rt::AllTrim(newBarkod).empty();
    if (hadOld) return hasNew ? kBcdRename : kBcdDeleteOld;
    return hasNew ? kBcdAddNew : nullptr;
}

}  // namespace vido
