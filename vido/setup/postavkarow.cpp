/*
 * Reads the postavka settings row into a TType, judges whether it is complete, and saves it. The
 * update statement is filled from ordered parameters and run, then the row is read back so that
 * only a complete row is copied into SysPos.
 */
#include "vido/setup/postavkarow.h"

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

const char* const kReadSql = "select * from postavka;";

// Every row: the register keeps one.
const char* const kSaveSql =
    "update postavka\r\n"
    "set kli_sifra=$KLISIFRA, kli_naziv=$KLINAZIV, kli_adresa=$KLIADRESA, kli_mesto=$KLIMESTO, "
    "kli_pib=$KLIPIB, kli_mb=$KLIMB, kli_sd=$KLISD, kli_obveznik=$KLIPDV, "
    "kli_tekuci=$KLITEKUCI,\r\n"
    "obj_sifra=$OBJSIFRA, obj_naziv=$OBJNAZIV, obj_adresa=$OBJADRESA, obj_mesto=$OBJMESTO, "
    "obj_maska=$OBJMASKA,\r\n"
    "pos_sifra=$POSSIFRA, pos_ibfm=$POSIBFM, pos_cp_latin=$POSCP,\r\n"
    "pos_driver=$FPDRIVER, pos_type=$FPTYPE, pos_file=$FPFILE, pos_ip=$FPIP, pos_port=$FPPORT, "
    "pos_speed=$FPSPEED, \r\n"
    "nfp_driver=$NFDRIVER, nfp_type=$NFTYPE, nfp_port=$NFPORT, nfp_speed=$NFSPEED,\r\n"
    "master_present=$PRESENT, master_search=$PRETRAGA, master_persist=$PERSIST, "
    "master_host=$HOST, master_db=$DB, master_user=$USER, master_pass=$PASS, "
    "master_verzija=$VERZIJA,\r\n"
    "stamp=now();\r\n";

// A code that still holds this text was never set, so the row is incomplete.
const char* const kPlaceholder = "***";

bool Blank(const rt::Value& v) {
    // A value that is not text counts as blank.
    return rt::AllTrim(v.IsText() ? v.Text() : std::string()).empty();
}

}  // namespace

std::shared_ptr<TType> ReadPostavka() {
    auto res = relata::PGUSE(nullptr, kReadSql);
    if (!res) return nullptr;
    auto row = TType::New();
    // Only the result's data is copied, so the result can be closed before the row is returned.
    row->SetData(res->GetData());
    relata::PGCLOSE(res);
    return row;
}

bool PostavkaComplete(const TType& row) {
    for (const char* code : {"Kli_Sifra", "Obj_Sifra", "Pos_Sifra"})
        if (row.Get(code).Text() == kPlaceholder) return false;
    for (const char* needed : {"Pos_Driver", "Pos_Type", "Pos_Ibfm"})
        if (Blank(row.Get(needed))) return false;
    return true;
}

std::string PostavkaSaveStatement(const PostavkaParams& params) {
    TQuery q;
    q.Query = kSaveSql;
    for (const auto& [name, value] : params) q.SetNoIVar(name, value);
    return q.Result();
}

PostavkaSaved SavePostavka(const PostavkaParams& params) {
    if (!relata::PGEXEC(nullptr, PostavkaSaveStatement(params))) return PostavkaSaved::Failed;
    auto row = ReadPostavka();
    // Incomplete also covers a row that could not be read back: the update has then run, but
    // SysPos stays unchanged.
    if (!row || !PostavkaComplete(*row)) return PostavkaSaved::Incomplete;
    // SysPos is created on first use and then takes the row's data.
    if (!SysPos) SysPos = TType::New();
    SysPos->SetData(row->GetData());
    return PostavkaSaved::Complete;
}

}  // namespace vido
