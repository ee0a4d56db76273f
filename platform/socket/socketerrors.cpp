/*
 * Translates between POSIX and resolver errors and the program's Windows Sockets codes, and gives
 * a code its display text. Three constant tables drive it: a table from errno to code, a table
 * from code to text, and codes that are known but have no text. WsaError and WsaLookupError
 * produce codes, and SocketErrorText and SocketErrorTable read them back. Each lookup is a linear
 * scan that stops at the first match.
 */
#include "platform/socket/socketerrors.h"

#include <netdb.h>

#include <array>
#include <cerrno>
#include <utility>

namespace platform::socket {

namespace {

// The codes that have a text, 37 of them. A code listed here gets this text even if it also
// appears in kSilent, because that table is checked second.
constexpr std::array<std::pair<int, const char*>, 37> kTexts = {{
    {10004, "Prekinuta funkcija poziva"},
    {10013, "Zabrana pristupa"},
    {10014, "Loša adresa"},
    {10022, "Pogrešan argument"},
    {10024, "Previše otvorenih fajlova"},
    {10035, "Izvor trenutno van funkcije"},
    {10036, "Operacija se trunutno izvršava"},
    {10037, "Operacija još uvek u izvršavanju"},
    {10038, "Socket operacija na NonSocket-u"},
    {10039, "Potrebna je odredišna adresa"},
    {10040, "Poruka predugačka"},
    {10041, "Pogrešan tip protokola za Socket"},
    {10042, "Loša opcija protokola"},
    {10043, "Protokol nije podržan"},
    {10044, "Socket tip nije podržan"},
    {10045, "Operacija nije podržana"},
    {10046, "Familija protokola nije podržana"},
    {10047, "Adresa familije nije podržana od familije protokola"},
    {10048, "Adresa već u upotrebi"},
    {10049, "Nemogućnost dodele tražene adrese"},
    {10050, "Mreža ugašena"},
    {10051, "Mreža nedostupna"},
    {10052, "Mrežna konekcija prekonuta pri resetu"},
    {10053, "Softver je izazvao prekid veze"},
    {10054, "Konekcija resetovana od noda"},
    {10055, "Nema dovoljno prostora"},
    {10056, "Socket je već konektovan"},
    {10057, "Socket nije konektovan"},
    {10058, "Slanje neuspešno posle gašenja Socket-a"},
    {10060, "Istek vremena konekcije"},
    {10061, "Konekcija odbijena"},
    {10063, "Ime pedugačko"},
    {10064, "Server ugašen"},
    {10065, "Nema rute ka Host-u"},
    {10066, "Nije prazan"},
    {10067, "Previše procesa"},
    {10101, "Proces gašenja u toku"},
}};

// Codes the program knows by number only.
constexpr std::array<int, 14> kSilent = {10009, 10059, 10062, 10068, 10069, 10070, 10071,
                                         10091, 10092, 10093, 11001, 11002, 11003, 11004};

// Several errno values share one code: EACCES and EPERM, EMFILE and ENFILE, EBADF and ENOTSOCK,
// ENOBUFS and ENOMEM, and ESHUTDOWN and EPIPE. The reverse direction therefore cannot be
// recovered.
constexpr std::array<std::pair<int, int>, 40> kPosix = {{
    {EINTR, 10004},        {EACCES, 10013},          {EPERM, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},          {EMFILE, 10024},
    {ENFILE, 10024},       {EAGAIN, 10035},          {EINPROGRESS, 10036},
    {EALREADY, 10037},     {EBADF, 10038},           {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {ENOBUFS, 10055},         {ENOMEM, 10055},
    {EISCONN, 10056},      {ENOTCONN, 10057},        {ESHUTDOWN, 10058},
    {EPIPE, 10058},        {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061}, {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
}};

}  // namespace

int WsaError(int posixError) {
    // EWOULDBLOCK is folded into EAGAIN so that either spelling maps to the same code, even on a
    // platform where the two values differ.
    if (posixError == EWOULDBLOCK) posixError = EAGAIN;
    for (auto [posix, wsa] : kPosix)
        if (posix == posixError) return wsa;
    // No entry matches: for example errno 2 becomes 20002, which is in neither text table and so
    // is shown as the unknown error.
    return 20000 + posixError;
}

int WsaLookupError(int gaiError) {
    switch (gaiError) {
        case EAI_NONAME: return 11001;
        case EAI_AGAIN: return 11002;
        case EAI_NODATA: return 11004;
        case EAI_FAMILY: return 10047;
        case EAI_MEMORY: return 10055;
        // A system-level lookup failure carries its cause in errno, which is translated like any
        // socket error.
        case EAI_SYSTEM: return WsaError(errno);
        // Every resolver error not listed above ends up as 11003.
        default: return 11003;
    }
}

std::string SocketErrorText(int code) {
    for (auto [known, text] : kTexts)
        if (known == code) return text;
    for (int silent : kSilent)
        if (silent == code) return "";
    // Any code in neither table, including every 20000+errno code, gets the generic unknown-error
    // text.
    return "Nepoznata greska";
}

// The 37 entries with text come first in their table order, then the 14 with empty text: 51 pairs
// in all.
std::vector<std::pair<int, std::string>> SocketErrorTable() {
    std::vector<std::pair<int, std::string>> table;
    for (auto [code, text] : kTexts) table.emplace_back(code, text);
    for (int code : kSilent) table.emplace_back(code, "");
    return table;
}

}  // namespace platform::socket
