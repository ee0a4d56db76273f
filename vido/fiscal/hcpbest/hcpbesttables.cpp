/*
 * Holds the code-to-text tables the driver uses for its messages and builds the three-line error
 * box from them. The transport code, the socket code and the device's code are each looked up in
 * their own table. Each call builds its table afresh and returns it by value, so a caller keeps
 * its own copy.
 */
#include "vido/fiscal/hcpbest/hcpbesttables.h"

#include "platform/socket/socketerrors.h"
#include "runtime/text.h"

namespace vido::hcpbest {

// These codes are shown on the box's Kod line.
CodeTable TransportErrors() {
    return {
        {11, "Port već otvoren"},
        {12, "Port se ne može kreirati"},
        {13, "Port se ne može konfigurisati"},
        {14, "Port se ne može otvoriti"},
        {21, "Port nije otvoren"},
        {22, "Port se ne može zatvoriti"},
        {30, "Socket greška"},
        {40, "FP greška"},
    };
}

// These codes are shown on the box's Fpp line. A code not listed, such as one between 43 and 66,
// gives an empty text.
CodeTable DeviceErrors() {
    return {
        {1, "Nepoznata greška"},
        {10, "Artikal sa zadatim kodom i barkodom već postoji."},
        {11, "Zadati kod artikla nije validan."},
        {12, "Zadata cena artikla nije validna."},
        {13, "Zadato odeljenje nije validno."},
        {14, "Zadata poreska stopa nije validna."},
        {15, "Zadata jedinica mere nije validna."},
        {16, "Kod ili barkod artikla nije validan."},
        {17, "Barkod artikla nije validan."},
        {18, "Nepostojeći artikal."},
        {19, "Baza artikala je puna."},
        {21, "Neadekvatna vrednost."},
        {22, "Nedefinisana vrednost."},
        {23, "Vrednost je ista."},
        {24, "Vrednost je obrisana."},
        {25, "Test je uspešan."},
        {26, "Vrednost je predhodno već definisana."},
        {27, "Šifra postoji."},
        {28, "Vrednost se ne može promeniti."},
        {31, "Započet fiskalni račun."},
        {32, "Započet fiskalni dan."},
        {33, "Neadekvatna količina."},
        {34, "Mora se zatvoriti fiskalni račun."},
        {35, "Poreska stopa nije definisana."},
        {36, "Cena je premala."},
        {37, "Cena je prevelika."},
        {38, "Nije započet račun."},
        {39, "Mora se uraditi dnevni izveštaj."},
        {42, "Slika je već definisana."},
        {43, "Baza je prazna."},
        {66, "Mali broj preostalih reseta."},
        {67, "Mali broj preostalih promena poreskih stopa."},
        {68, "Mali broj preostalih dnevnih izvestaja."},
        {75, "Jumper nije prisutan."},
        {76, "Vreme se ne može podesiti."},
        {77, "Pogrešno vreme."},
        {78, "Jumper je prisutan."},
        {79, "Šifra već postoji."},
        {80, "Morate se ulogovati."},
        {81, "Nemate obobrenje."},
        {82, "Ne postoji podkomanda."},
        {99, "Storniranje nije završeno."},
        {100, "Vido je zauzeta."},
        {101, "Dužina komande nije adekvatna."},
        {102, "Nepostojeća komanda."},
        {103, "Komanda se ne može izvršiti."},
        {104, "Poslednji artikal u bazi."},
        {217, "Glava štampača je pregrejana."},
        {218, "Štampač nema više papira."},
        {219, "Podignuta glava štampača."},
        {220, "Greška u memoriji."},
        {221, "Fiskalna memorija je puna."},
        {222, "Greška u fiskalnoj memoriji."},
        {223, "Fiskalna memorija je fiskalizovana."},
        {224, "PIB fiskalne memorije nije validan."},
        {225, "Greška u displeju."},
        {226, "Greška u tastaturi."},
        {227, "Greška u modemu."},
        {228, "Modem nije prisutan."},
        {235, "Mora se izvršiti reset."},
    };
}

// Taken from the platform's socket layer, for the box's Net line.
CodeTable SocketErrors() { return platform::socket::SocketErrorTable(); }

std::string CodeText(const CodeTable& table, int code) {
    // A linear search: with duplicate codes the first row wins, and its text is trimmed.
    for (const auto& [known, text] : table)
        if (known == code) return rt::AllTrim(text);
    // An unknown code gives an empty text, not a failure.
    return "";
}

// Each of the three codes is shown even when it is 0, so the box always has three lines.
std::string ErrorBoxText(int error, int errSub, int errFp, const CodeTable& transport,
                         const CodeTable& socket, const CodeTable& device) {
    // Example: code 14 against the transport table gives Kod:[14] and its text. An unlisted code 5
    // gives Kod:[5] followed by a single blank.
    auto line = [](const char* label, int code, const CodeTable& table) {
        return std::string(label) + ":[" + std::to_string(code) + "] " + CodeText(table, code);
    };
    // Lines are joined with CR LF, and the last line has none after it.
    return line("Kod", error, transport) + "\r\n" + line("Net", errSub, socket) + "\r\n" +
           line("Fpp", errFp, device);
}

}  // namespace vido::hcpbest
