/*
 * Stores and clears the firm's logo and stamp in the single postavka_img row. Each picture's texts
 * and statements come from one constant table picked by ImgWords. EnsurePostavkaImg adds the row
 * first when it is missing. The store and clear calls run the picked statement on the default
 * connection.
 */
#include "vido/setup/postavkaimg.h"

#include "relata/globals.h"
#include "relata/pgdata.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

constexpr const char* kHasRow = "select true from postavka_img;";
constexpr const char* kAddRow = "insert into postavka_img (logo,pecat) values (null,null);";

const PostavkaImgWords kLogo{"Logo firme ...",
                             "Logo firme (130 X 35 mm 200 dpi)",
                             "update postavka_img set logo=$LOGO;",
                             "Logo uspesno upisan.",
                             "Greska pri upisu Logo-a.",
                             "update postavka_img set logo=null;",
                             "Logo uspesno uklonjen.",
                             "Greska pri klanjanju Logo-a.",
                             "LOGO"};
const PostavkaImgWords kPecat{"Pecat firme ...",
                              "Pecat firme 100 X 100 mm 200 dpi",
                              "update postavka_img set pecat=$PECAT;",
                              "Pecat uspesno upisan.",
                              "Greska pri upisu Pecat-a.",
                              "update postavka_img set pecat=null;",
                              "Pecat uspesno uklonjen.",
                              "Greska pri klanjanju Pecat-a.",
                              "PECAT"};

}  // namespace

std::string UnreadablePicture(const std::string& file) {
    return "Fajl " + file + " se ne moze ucitati: nije obican fajl (veza ili direktorijum), " +
           "veci je od " + std::to_string(kPictureFileBytes >> 20) + " MB, ili mu nije " +
           "dozvoljen pristup. Slika nije promenjena.";
}

const PostavkaImgWords& ImgWords(PostavkaImg which) {
    // Any value other than Logo picks the stamp's words.
    return which == PostavkaImg::Logo ? kLogo : kPecat;
}

void EnsurePostavkaImg() {
    auto res = relata::PGUSE(nullptr, kHasRow);
    const bool has = res && res->Exist();
    // The result is closed before the insert. A failed query also leaves has false, so the insert
    // is tried then too.
    relata::PGCLOSE(res);
    if (!has) relata::PGEXEC(nullptr, kAddRow);
}

bool StorePostavkaImg(PostavkaImg which, const std::string& bytes) {
    const PostavkaImgWords& w = ImgWords(which);
    auto q = TQuery::New();
    q->Query = w.store;
    // The connection's own bytea escaping, written between quotes as it is.
    q->SetNoIVar(w.param, relata::PGENCODE(nullptr, bytes));
    if (!relata::PGEXEC(nullptr, rt::Value(q))) return false;
    // An affected-row count of "0" means the update found no row, and that counts as a failure.
    return oPg->Result && oPg->Result->CmdTuples() != "0";
}

bool ClearPostavkaImg(PostavkaImg which) { return relata::PGEXEC(nullptr, ImgWords(which).clear); }

}  // namespace vido
