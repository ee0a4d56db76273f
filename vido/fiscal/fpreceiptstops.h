#pragma once
// Why a receipt stopped, as the sale window shows it: the same words whichever device it
// was, each ending with the receipt left open on screen.

namespace vido::fpstop {

inline constexpr const char* kNoAnswer =
    "Fiskalni uredjaj se ne odaziva: nije poznato da li je racun zavrsen.\r\nRacun je ostao "
    "otvoren.";
// The device went silent before any payment was sent: the receipt cannot have been finished.
inline constexpr const char* kNoAnswerUnpaid =
    "Fiskalni uredjaj se ne odaziva; naplata nije poslata, pa racun nije zavrsen.\r\nProdaja "
    "ostaje na ekranu: kada uredjaj ponovo odgovori, pritisnite End.";
inline constexpr const char* kNotOpened =
    "Fiskalni uredjaj nije otvorio racun.\r\nRacun je ostao otvoren.";
inline constexpr const char* kLineRefused =
    "Fiskalni uredjaj nije prihvatio stavku racuna.\r\nRacun je ostao otvoren.";
// What the cashier can do about it: the start-up offers to close a receipt left open.
inline constexpr const char* kOtherOpen =
    "Na fiskalnom uredjaju je otvoren racun koji ne pripada ovoj prodaji: zatvorite ga na "
    "uredjaju, ili izadjite iz programa i pokrenite ga ponovo, pa prihvatite zatvaranje tog "
    "racuna.\r\nRacun je ostao otvoren.";
// The sale's own receipt is open on the device, but its figures fit no beginning of what the
// note recorded as sent: nothing goes onto it.
inline constexpr const char* kOtherLines =
    "Fiskalni uredjaj drzi otvoren racun ove prodaje sa drugim stavkama nego sto ih prodaja "
    "sada ima.\r\nRacun je ostao otvoren.";
// The note of what goes to the device could not be written: nothing more was sent.
inline constexpr const char* kNoteFailed =
    "Baza podataka nije dostupna: fiskalnom uredjaju nije poslato nista vise.\r\nRacun je "
    "ostao otvoren.";
inline constexpr const char* kNotClosed =
    "Fiskalni uredjaj nije zatvorio racun.\r\nRacun je ostao otvoren.";

}  // namespace vido::fpstop
