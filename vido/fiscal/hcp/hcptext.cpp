/*
 * Holds the HCP printers' letter table and error texts. DeviceLetters gives the shared converter
 * six codes per letter. TransportErrorText gives two serial error numbers texts of its own and
 * passes every other number to framed::SerialErrorText. DeviceErrorText looks a device code up in
 * a fixed list, and PaperNotice is the fixed message for status code 0.
 */
#include "vido/fiscal/hcp/hcptext.h"

#include <utility>

#include "vido/fiscal/framed/framedprotocol.h"

namespace vido::hcp {

framed::LetterMap DeviceLetters() {
    // Each row holds six codes in three pairs for the letter its comment names, in Cyrillic
    // alphabet order. The pair that is 0 for Lj, Nj and Dž marks the code those letters lack.
    return {
        {65, 97, 65, 97, 65, 97},        // A
        {66, 98, 132, 154, 66, 98},      // B
        {86, 118, 133, 155, 86, 118},    // V
        {71, 103, 134, 156, 71, 103},    // G
        {68, 100, 135, 157, 68, 100},    // D
        {209, 208, 136, 158, 126, 92},   // Đ
        {69, 101, 69, 101, 69, 101},     // E
        {166, 167, 137, 159, 131, 123},  // Ž
        {90, 122, 138, 160, 90, 122},    // Z
        {73, 105, 139, 161, 73, 105},    // I
        {74, 106, 74, 106, 74, 106},     // J
        {75, 107, 75, 107, 75, 107},     // K
        {76, 108, 140, 162, 76, 108},    // L
        {250, 253, 141, 163, 0, 0},      // Lj
        {77, 109, 77, 109, 77, 109},     // M
        {78, 110, 142, 164, 78, 110},    // N
        {251, 254, 143, 165, 0, 0},      // Nj
        {79, 111, 79, 111, 79, 111},     // O
        {80, 112, 144, 166, 80, 112},    // P
        {82, 114, 145, 167, 82, 114},    // R
        {83, 115, 146, 168, 83, 115},    // S
        {84, 116, 84, 116, 84, 116},     // T
        {143, 134, 147, 169, 128, 91},   // Ć
        {85, 117, 148, 170, 85, 117},    // U
        {70, 102, 149, 171, 70, 102},    // F
        {72, 104, 150, 172, 72, 104},    // H
        {67, 99, 151, 173, 67, 99},      // C
        {172, 159, 152, 174, 129, 93},   // Č
        {252, 255, 153, 175, 0, 0},      // Dž
        {230, 231, 127, 176, 130, 125},  // Š
    };
}

std::string TransportErrorText(int error) {
    // The framed printers' texts, but this family has no error 41 and spells "već".
    if (error == 11) return "COM port je već otvoren";
    // The empty text marks 41 as having no text in this family.
    if (error == 41) return "";
    return framed::SerialErrorText(error);
}

std::string DeviceErrorText(int code) {
    // Codes are listed in ascending order with gaps, so a code such as 20 or 40 falls through to
    // the generic text.
    static const std::pair<int, const char*> kTexts[] = {
        {10, "Artikal sa zadatim kodom vec postoji"},
        {11, "Zadati kod artikla nije validan"},
        {12, "Zadata cena artikla nije validna"},
        {13, "Zadato odeljenje nije validno"},
        {14, "Zadata poreska grupa nije validna"},
        {15, "Zadata jedinica mere nije validna"},
        {16, "Kod artikla nije validan"},
        {17, "Barkod artikla nije validan"},
        {18, "Nepostojeci artikal"},
        {19, "Baza artikala je puna"},
        {21, "Neadekvatna vrednost"},
        {22, "Nedefinisana vrednost"},
        {23, "Vrednost je ista"},
        {24, "Vrednost je obrisana"},
        {25, "Test je uspesan"},
        {26, "Vrednost je prethodno vec definisana"},
        {27, "Sifra postoji"},
        {28, "Vrednost se ne moze promeniti"},
        {31, "Zapocet fiskalni racun"},
        {32, "Zapocet fiskalni dan"},
        {33, "Neadekvatna kolicina"},
        {34, "Mora se zatvoriti fiskalni racun"},
        {35, "Poreska stopa nije definisana"},
        {36, "Cena je premala"},
        {37, "Cena je prevelika"},
        {38, "Nije zapocet racun"},
        {39, "Mora se uraditi dnevni izvestaj"},
        {42, "Slika je vec definisana"},
        {43, "Baza je prazna"},
        {65, "Podignuta glava stampaca."},
        {66, "Mali broj preostalih reseta"},
        {67, "Mali broj preostalih promena poreskih stopa"},
        {68, "Mali broj preostalih dnevnih izvestaja"},
        {75, "Dzamper nije prisutan"},
        {76, "Vreme se ne moze podesiti"},
        {77, "Pogresno vreme"},
        {78, "Dzamper je prisutan"},
        {79, "Sifra vec postoji"},
        {80, "Morate se ulogovati"},
        {81, "Nemate odobrenje"},
        {82, "Ne postoji podkomanda"},
        {99, "Storniranje nije zavrseno"},
        {100, "Vido je zauzeta"},
        {101, "Duzina komande nije adekvatna"},
        {102, "Nepostojeca komanda"},
        {103, "Komanda se ne moze izvrsiti"},
        {104, "Poslednji artikal u bazi"},
        {217, "Glava stampaca je pregrejana"},
        {218, "Stampac nema papira"},
        {219, "Podignuta glava stampaca"},
        {220, "Greska u memoriji"},
        {221, "Fiskalna memorija je puna"},
        {222, "Greska u fiskalnoj memoriji"},
        {223, "Fiskalna memorija je fiskalizovana"},
        {224, "PIB fiskalne memorije nije validan"},
        {225, "Greska u displeju"},
        {226, "Greska u tastaturi"},
        {227, "Greska u modemu"},
        {228, "Modem nije prisutan"},
        {235, "Mora se izvrsiti reset"},
    };
    // A linear scan where the first match wins; no code appears twice in the table.
    for (const auto& [c, text] : kTexts)
        if (c == code) return text;
    // e.g. code 20 gives "20 - Nepoznata greska".
    return std::to_string(code) + " - Nepoznata greska";
}

std::string PaperNotice() {
    // Three lines separated by CR LF, for the error box.
    return "(51) Fiskalni printer\r\n"
           "(0) Komanda izvrsena, problem sa stampacam ili nema papira\r\n"
           "Zamenite papir, pritisnite OK na stampacu a zatim OK na programu";
}

}  // namespace vido::hcp
