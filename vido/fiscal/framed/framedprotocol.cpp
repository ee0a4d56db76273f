/*
 * Implements the framed protocol as stateless functions. PackRequest and PackReply wrap a body in
 * SOH, a CalcBcc checksum and ETX. A driver's wait passes the collected bytes through
 * DropOtherReplies and ReplyState, then hands the frame to CheckReply. StatusError walks a
 * StatusTable to turn the reply's status bytes into a code, and the text functions turn codes into
 * an error box's title and message. The only shared state is the status table, built once.
 */
#include "vido/fiscal/framed/framedprotocol.h"

namespace vido::framed {

namespace {

// Reads the byte as unsigned, so bytes above 0x7F add into sums as 128..255 and compare correctly
// with SEQ and CMD values.
unsigned char Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

}  // namespace

const StatusTable& GalebStatusTable() {
    // Walked in this order; the first entry in its error state decides.
    static const StatusTable table = {
        {1, 1, true, "Neispravna komanda"},
        {1, 2, true, "Datum i vreme nisu zadati"},
        {1, 3, true, "Displej nije povezan"},
        {1, 4, true, "Neispravan mehanizam stampaca"},
        {2, 0, true, "Preveliki iznos"},
        {2, 1, true, "Komanda nije dozvoljena u zadatom fiskalnom modu"},
        {2, 4, true, "Bitna promena na RAM memoriji"},
        {2, 5, true, "Poklopac stampaca otvoren"},
        {3, 0, true, "Nema papira"},
        {3, 2, true, "Nema papira na kontrolnoj traci"},
        {5, 0, true, "Greska pri upisu podataka u FM"},
        {5, 2, true, "Fiskalni modul ne postoji"},
        {5, 4, true, "FM popunjena"},
        {6, 0, true, "FM u rezimu READONLY"},
        {6, 1, false, "FM formatirana"},
        {6, 2, true, "Poslednji dnevni izvestaj nije uspesno izveden"},
        {6, 3, false, "Stampac nije u fiskalnom modu"},
        {6, 4, false, "Stampac nema zadate poreske stope"},
        {6, 5, false, "Serijski broj i broj fiskalne memorije nisu programirani"},
    };
    return table;
}

int NextSeq(int seq) {
    // The driver's reset value 31 advances to 0x20, and 0x7F wraps back to 0x20, so every frame's
    // SEQ stays within 0x20..0x7F.
    ++seq;
    return seq > kLastSeq ? kFirstSeq : seq;
}

std::string CalcBcc(std::string_view span) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < span.size(); ++i) sum += Byte(span, i);
    std::string bcc(4, '0');
    // Fills the digits from the right, one nibble each, as 0x30 + d rather than hex letters. A sum
    // of 0x1A3 gives the bytes "0", "1", ":", "3".
    for (int i = 3; i >= 0; --i, sum >>= 4) bcc[std::size_t(i)] = char(0x30 + (sum & 0xF));
    return bcc;
}

std::string PackRequest(int seq, int command, std::string_view data) {
    // Cutting the data keeps LEN within one byte: 0x20 + 4 + 219 = 255.
    if (data.size() > kMaxData) data = data.substr(0, kMaxData);
    std::string body;
    // LEN is 0x20 plus the count of bytes from LEN through ENQ, which are the four framing bytes
    // plus the data.
    body += char(0x20 + 4 + data.size());
    body += char(seq);
    body += char(command);
    body += data;
    body += kEnq;
    // The checksum covers LEN through ENQ. SOH is not included.
    return kSoh + body + CalcBcc(body) + kEtx;
}

std::string PackReply(int seq, int command, std::string_view data, std::string_view status) {
    std::string body;
    // The extra 7 counts the separator and the six status bytes. The value is masked to one byte
    // because PackReply does not cut its data.
    body += char((0x20 + 4 + data.size() + 7) & 0xFF);
    body += char(seq);
    body += char(command);
    body += data;
    body += kSep;
    body += status;
    body += kEnq;
    return kSoh + body + CalcBcc(body) + kEtx;
}

int ReplyState(std::string_view collected) {
    // A NAK anywhere ends the wait as error 32, even when an ETX has also arrived.
    if (collected.find(kNak) != std::string_view::npos) return 32;
    if (collected.find(kEtx) != std::string_view::npos) return 0;
    return -1;
}

std::string DropSyn(std::string_view collected) {
    std::string out;
    out.reserve(collected.size());
    for (char c : collected)
        if (c != kSyn) out += c;
    return out;
}

std::string DropOtherReplies(std::string_view collected, int seq, int command) {
    std::string rest = DropSyn(collected);
    for (;;) {
        const std::size_t end = rest.find(kEtx);
        const std::size_t start = rest.find(kSoh);
        // The loop stops once the rest does not start with a complete frame; an ETX before the
        // first SOH leaves the bytes as they are.
        if (end == std::string::npos || start == std::string::npos || start > end) break;
        const std::string_view frame = std::string_view(rest).substr(start, end - start + 1);
        std::string data, status;
        // A damaged reply is left for the frame test to report.
        if (CheckReply(frame, &data, &status) != 0) break;
        // Byte positions 2 and 3 hold SEQ and CMD. The reply to this request stays, together with
        // anything that follows it.
        if (Byte(frame, 2) == seq && Byte(frame, 3) == command) break;
        // A sound reply to an earlier request is removed together with any bytes before it.
        rest.erase(0, end + 1);
    }
    return rest;
}

int CheckReply(std::string_view reply, std::string* data, std::string* status) {
    data->clear();
    status->clear();
    const std::size_t L = reply.size();
    // A reply too short for its fixed fields is reported as having both the markers and the
    // checksum wrong.
    if (L < kMinReply) return 43;
    // 1-based positions: 1 start, L-12 separator, L-5 end of status, L end.
    bool markers =
        reply[0] == kSoh && reply[L - 13] == kSep && reply[L - 6] == kEnq && reply[L - 1] == kEtx;
    // The checksum is recomputed over LEN through ENQ and compared with the four bytes before ETX,
    // mirroring PackReply.
    bool checksum = reply.substr(L - 5, 4) == CalcBcc(reply.substr(1, L - 6));
    // Markers are judged first: bad markers with a good checksum give 42, and bad markers with a
    // bad checksum give 43.
    if (!markers) return checksum ? 42 : 43;
    if (!checksum) return 41;
    *data = std::string(reply.substr(4, L - kMinReply));
    *status = std::string(reply.substr(L - 12, 6));
    return 0;
}

bool StatusBit(std::string_view status, int byte, int bit) {
    // A byte or bit outside the status reads as clear instead of indexing past the string.
    if (byte < 0 || std::size_t(byte) >= status.size() || bit < 0 || bit > 7) return false;
    return (Byte(status, std::size_t(byte)) >> bit) & 1u;
}

int StatusError(std::string_view status, const StatusTable& table) {
    if (status.size() < 6) return 0;
    for (const auto& e : table)
        if (e.tested && StatusBit(status, e.byte - 1, e.bit) == e.errorWhenSet)
            return 10 * e.byte + e.bit;
    return 0;
}

std::string DeviceErrorText(int code, const StatusTable& table) {
    for (const auto& e : table)
        if (10 * e.byte + e.bit == code) return e.text;
    return "";
}

std::string SerialErrorText(int error) {
    // 32 is the refusal code of ReplyState, 31 the timeout code set by a driver's wait, and 41..43
    // the codes of CheckReply.
    switch (error) {
        case 11: return "COM port je vec otvoren";
        case 12: return "COM port se ne moze otvoriti";
        case 13: return "COM port se ne moze inicirati";
        case 21: return "COM port nije otvoren";
        case 22: return "COM port se ne moze zatvoriti";
        case 31: return "Uredjaj se ne odaziva";
        case 32: return "Poslata poruka ka FP-u nije ispravna";
        case 41: return "Ceksum primljene poruke nije ispravan";
        case 42: return "Poruka je ostecena.";
        case 43: return "Poruka ostecena, Ceksum nije ispravan.";
        default: return "";
    }
}

std::string ErrorTitle(std::string_view label, std::string_view command) {
    return "Greska [" + std::string(label) + ":" + std::string(command) + "]";
}

std::string ErrorText(int error, int deviceCode, std::string_view message, bool numbered) {
    std::string text = numbered ? "(" + std::to_string(error) + ") " : std::string();
    // A device error puts the device's code on a second line. Error 51 with code 30 and the
    // message "Nema papira" gives "(51) Fiskalni printer:", CR LF, then "(30) Nema papira".
    if (error == 51)
        return text + "Fiskalni printer:\r\n(" + std::to_string(deviceCode) + ") " +
               std::string(message);
    return text + std::string(message);
}

}  // namespace vido::framed
