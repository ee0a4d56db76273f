/*
 * Builds and reads PosNet frames. MsgPack joins the command and the terminated parameter texts,
 * appends the checksum digits of that body and wraps it in the start and end marks. On receipt,
 * FrameLength finds where a frame ends, ChecksumOk verifies it and MsgUnPack splits its fields by
 * their terminators. AcknowledgesOther and IsReportCommand let a caller skip stale
 * acknowledgements and wait longer for reports. The text functions turn device and transport error
 * codes into message box texts, and Reply holds what one exchange brought.
 */
#include "vido/fiscal/posnet/posnetframe.h"

#include <cmath>
#include <utility>

#include "vido/fiscal/posnet/posnetformat.h"
#include "vido/shell/texthelpers.h"

namespace vido::posnet {

char Terminator(std::string_view mark) {
    // These are the bytes MsgUnPack splits on: LF closes a text field, US and TAB close number
    // fields.
    if (mark == "*") return 10;
    if (mark == "^") return 31;
    if (mark == "@") return 9;
    return 0;
}

std::string CheckSum(std::string_view data) {
    // Starting at 255 gives an empty body the checksum 255 ("FF"). Example: the body "AB" gives
    // 0xFF^0x41 = 0xBE, then 0xBE^0x42 = 0xFC, so "FC".
    unsigned char sum = 255;
    for (char c : data) sum ^= static_cast<unsigned char>(c);
    return std::string(1, char(sum));
}

std::string CheckDigits(std::string_view data) {
    // The byte goes through unsigned char so a checksum above 127 stays positive and DecToHex
    // gives its two digits.
    return DecToHex(static_cast<unsigned char>(CheckSum(data)[0]));
}

std::string MsgPack(std::string_view command, const Params& params) {
    std::string body(command);
    for (const Param& p : params) {
        const char end = Terminator(p.mark);
        // A parameter with an unknown mark adds neither its text nor a terminator.
        if (!end) continue;
        std::string text = p.text;
        if (p.mark == "*")
            for (char& c : text)
                if (c == 10 || c == 9 || c == 31 || c == kEsc) c = ' ';
        body += text;
        body += end;
    }
    // The checksum covers the command and parameters only, not ESC "P"; ChecksumOk checks the same
    // span of a reply.
    return kFrameStart + body + CheckDigits(body) + kEndMark;
}

const Param* Oversized(const Params& params) {
    for (const Param& p : params) {
        if (p.mark == "@" && p.text.size() > 8) return &p;
        if (p.mark == "^" && p.text.size() > 3) return &p;
    }
    return nullptr;
}

std::size_t FrameLength(std::string_view bytes) {
    std::size_t at = bytes.find(kEndMark);
    // The two bytes of the end mark count in the length, so a caller can cut a frame from the
    // buffer with it.
    return at == std::string_view::npos ? at : at + 2;
}

bool ChecksumOk(std::string_view reply) {
    const std::size_t n = reply.size();
    // Six bytes is the least a frame can have: ESC "P", two digits and ESC "\". Example: at n = 12
    // the body is bytes 2 to 7 and the digits are bytes 8 and 9.
    if (n < 6) return false;
    return CheckDigits(reply.substr(2, n - 6)) == reply.substr(n - 4, 2);
}

std::string FrameCommand(std::string_view frame) {
    // A text shorter than four bytes has no command.
    return frame.size() < 4 ? std::string() : std::string(frame.substr(2, 2));
}

std::vector<rt::Value> MsgUnPack(std::string_view reply) {
    std::vector<rt::Value> fields;
    // The field span runs from after the command up to the end mark, so the checksum digits are
    // included; they follow the last terminator and so never become a field.
    if (reply.size() <= 6) return fields;
    std::string field;
    for (char c : reply.substr(4, reply.size() - 6)) {
        // Every terminator emits the field collected so far and clears it, so an empty field still
        // counts as one.
        if (c == 31 || c == 9) fields.emplace_back(STRTONUM(field));
        else if (c == 10) fields.emplace_back(field);
        else {
            field += c;
            continue;
        }
        field.clear();
    }
    return fields;
}

bool AcknowledgesOther(std::string_view frame, std::string_view command) {
    if (FrameCommand(frame) != kAckCommand) return false;
    const std::vector<rt::Value> fields = MsgUnPack(frame);
    // Without the command it answers nothing tells it apart.
    if (fields.empty() || !fields[0].IsText() || fields[0].Text().size() < 2) return false;
    // Only its first two characters are compared: a first field "*l" while "*i" is awaited marks
    // the frame as a late answer.
    return std::string_view(fields[0].Text()).substr(0, 2) != command;
}

bool IsReportCommand(std::string_view frame) {
    const std::string command = FrameCommand(frame);
    // The size check keeps an empty command out, which find would otherwise match at position 0.
    return command.size() == 2 && std::string_view("#z #w #o").find(command) != std::string::npos;
}

std::string ErrMsg(long long code) {
    static const std::pair<int, const char*> kTexts[] = {
        {1, "Operacija nedozvoljena u fiskalnom modu"},
        {2, "Greska u ceksumu"},
        {3, "Pogresan broj parametara"},
        {4, "Parametar sa pogresnom vrednoscu"},
        {5, "Nedozvoljena operacija sa RTC"},
        {6, "Nedozvoljena operacija sa fiskalnim modulom"},
        {7, "Operacija nije dozvoljena u nefiskalnom modu"},
        {8, "Dnevni totalizatori nisu na nuli"},
        {9, "Uredjaj u statusu Read Only"},
        {10, "Poklopac otvoren"},
        {11, "Podignuta rucica na stampacu"},
        {12, "Papir potrosen"},
        {13, "Greska u mehanizmu"},
        {14, "Ostecen mehanizam ili greska u napajanju"},
        {15, "Baterija ostecena"},
        {20, "Artikal nepostoji"},
        {27, "Nije podrzano"},
        {30, "Statistika sloga nije jednaka nuli"},
        {31, "Pokusaj brisanja poslednjeg artikla u memoriji"},
        {32, "Pogresan datum"},
        {33, "Datum raniji od poslednjeg sloga u memoriji"},
        {34, "Stampa izvedena posle izvestaja"},
        {35, "Pogresna promena vremena +/- 1 sat"},
        {42, "Blokada, fiskalni modul sa greskom"},
        {53, "Prepunjeni statisticki podaci artikla"},
        {54, "Nekorektni podaci artikla u transakciji"},
        {55, "Kes prostor premali"},
        {56, "Preveliki broj stavki u racunu"},
        {57, "Transakcioni mod ukljucen"},
        {58, "Transakcioni mod iskljucen"},
        {59, "Zatvaranje racuna sa greskom"},
        {60, "Rang iznosa prekoracen"},
        {61, "Iznos premali"},
        {62, "Pogresan format kolicine"},
        {64, "Totalizatori prepunjeni"},
        {65, "Pogresan parametar u stornu stavke"},
        {70, "Pokusaj prodaje sa nezadatom poreskom stopom"},
        {80, "Nekorektni datumi ili brojevi u opsegu izvestaja"},
        {84, "Nema izvestaja u zadatom periodu"},
        {85, "Nije zadat ID stampaca"},
        {86, "Test izdrzljivosti nije izveden"},
        {87, "Finalni test uredjaja nije izveden"},
        {92, "Zadati datum stariji od poslednje promene"},
        {93, "Pokusaj zadavanja istih poreskih stopa"},
        {94, "Pogresan iznos poreza"},
        {95, "promena poreskih stopa preko limita "},
        {100, "Zaglavlje nepostoji"},
        {101, "Greska u programiranju (prazno ili preveliko zaglavlje)"},
        {102, "Dnevni izvestaj uz gresku"},
        {103, "Nekorektna duzina PIB-a"},
        {110, "Greska pri dodavanju artikla u bazu"},
        {112, "Nekorektan naziv artikla"},
        {113, "Dupli naziv artikla u bazi"},
        {114, "Pogresna cena, nula ili prevelika"},
        {115, "Pogresna jedinica mere"},
        {116, "Pogresan iznos poreza"},
        {125, "Slog dodat u bazu gresaka, Fatalna greska"},
        {130, "Pogresna sirina u bitima"},
        {131, "Nekorektan graficki tip"},
        {132, "Nekorektan graficki broj linije"},
        {133, "Pogresan broj linije"},
        {134, "Pogresna duzina poodatka"},
        {135, "Pogresan podatak, van okvira 0-9, A-F"},
        {140, "Isti autorizacioni kod"},
        {141, "Pogresan autorizacioni kod"},
        {142, "Neautorizovan stampac"},
        {150, "Zaglavlje osteceno u RAM-u"},
        {151, "Konfiguracioni poodaci osteceni"},
        {152, "Baza ostecena"},
        {156, "Pogresan datum"},
        {250, "Zabranjeno u demo modu"},
        {254, "Funkcija zabranjena"},
        {255, "Komanda neprepoznata ili trenutno van funkcije"},
    };
    // A linear search; a code with no entry, such as 16, falls through to the default text.
    for (const auto& [c, text] : kTexts)
        if (c == code) return text;
    return "Nepoznata greska";
}

// These are the transport errors the driver sets itself (31 for silence, 41 for a bad checksum),
// not device codes, which go through ErrMsg.
std::string TransportErrorText(int error) {
    switch (error) {
        case 11: return "COM port je već otvoren.";
        case 12: return "COM port se nemože otvoriti.";
        case 13: return "COM port se nemože inicirati.";
        case 21: return "COM port nije otvoren.";
        case 22: return "COM port se nemože zatvoriti.";
        case 31: return "Uređaj se ne odaziva.";
        case 41: return "Čeksum primljene poruke nije ispravan.";
        default: return "Nepoznata greška";
    }
}

std::string DeviceErrorText(std::string_view command, std::string_view code,
                            std::string_view text) {
    // Each value follows its label directly; the lines are joined by CR LF, and the last line has
    // none.
    return "Komanda    :" + std::string(command) + "\r\nKod greske :" + std::string(code) +
           "\r\nOpis greske:" + std::string(text);
}

rt::Value Reply::Field(std::size_t n) const {
    // Index 0 is NIL too, so callers count from 1; an acknowledgement's empty list gives NIL for
    // every n.
    if (kind != Kind::Fields || n == 0 || n > fields.size()) return {};
    return fields[n - 1];
}

}  // namespace vido::posnet
