#pragma once
// Why a receipt stopped, as the sale window shows it: the same words whichever device it
// was, each ending with what the cashier does next, the sale staying on screen.

#include <string>

namespace vido::fpstop {

// The device went silent once the payment was sent: the next End asks the device what it
// printed.
inline constexpr const char* kNoAnswer =
    "Fiskalni uredjaj se ne odaziva: nije poznato da li je racun zavrsen.\r\nProdaja ostaje "
    "na ekranu: kada uredjaj ponovo odgovori, pritisnite End. Racun ce biti zavrsen, ili "
    "upisan bez ponovne stampe ako ga je uredjaj vec zavrsio.";
// The device went silent before any payment was sent: the receipt cannot have been finished.
inline constexpr const char* kNoAnswerUnpaid =
    "Fiskalni uredjaj se ne odaziva; naplata nije poslata, pa racun nije zavrsen.\r\nProdaja "
    "ostaje na ekranu: kada uredjaj ponovo odgovori, pritisnite End.";
// Which of the two a silent device of dokId's sale gets: the note tells whether any payment
// was recorded (and so may have gone); a note that cannot be read counts as one that did.
std::string Silent(const std::string& dokId);
inline constexpr const char* kNotOpened =
    "Fiskalni uredjaj nije otvorio racun.\r\nProdaja ostaje na ekranu: proverite uredjaj "
    "(papir, poruku na njegovom ekranu), pa pritisnite End.";
inline constexpr const char* kLineRefused =
    "Fiskalni uredjaj nije prihvatio stavku racuna.\r\nProdaja ostaje na ekranu: proverite "
    "stavku (artikal, kolicinu, cenu) i poruku na ekranu uredjaja, pa pritisnite End.";
// What the cashier can do about it: the start-up offers to close a receipt left open.
inline constexpr const char* kOtherOpen =
    "Na fiskalnom uredjaju je otvoren racun koji ne pripada ovoj prodaji.\r\nProdaja ostaje na "
    "ekranu: zatvorite taj racun na uredjaju, ili izadjite iz programa, pokrenite ga ponovo i "
    "prihvatite zatvaranje tog racuna; zatim pritisnite End.";
// The sale's own receipt is open on the device, but its figures fit no beginning of what the
// note recorded as sent: nothing goes onto it.
inline constexpr const char* kOtherLines =
    "Fiskalni uredjaj drzi otvoren racun ove prodaje sa drugim stavkama nego sto ih prodaja "
    "sada ima.\r\nProdaja ostaje na ekranu: vratite stavke kako su poslate uredjaju, ili "
    "izadjite iz programa, pokrenite ga ponovo i prihvatite zatvaranje tog racuna.";
// The note of what goes to the device could not be written (the server refused it or did
// not answer): nothing more was sent.
inline constexpr const char* kNoteFailed =
    "Zapis o racunu nije upisan u bazu podataka (server ga je odbio ili nije dostupan): "
    "fiskalnom uredjaju nije poslato nista vise.\r\nProdaja ostaje na ekranu: pritisnite End "
    "ponovo.";
inline constexpr const char* kNotClosed =
    "Fiskalni uredjaj nije zatvorio racun.\r\nProdaja ostaje na ekranu: proverite uredjaj "
    "(papir, poruku na njegovom ekranu), pa pritisnite End da se racun zavrsi.";

}  // namespace vido::fpstop
