/*
 * Checks pg_hba.conf text the way PostgreSQL picks a line for a TCP connection. Lines are scanned
 * in order, and the first whose type, database, user and IPv4 address all fit decides, admitting
 * unless its method is "reject". When no line matches, nothing is admitted. Group, file, samerole,
 * samehost and samenet forms count as matches rather than being resolved. HostIpv4 turns a
 * connection host into the IPv4 text this check needs.
 */
#include "vido/setup/hbaadmits.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <vector>

#include "vido/setup/pghba.h"

namespace vido {

namespace {

constexpr const char* kTcpTypes[] = {"host", "hostssl", "hostnossl"};

std::string Unquoted(std::string s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// Splits on every comma, so "a,,b" gives three items with an empty one in the middle.
std::vector<std::string> Items(const std::string& field) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = field.find(',', start);
        items.push_back(field.substr(start, comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

bool DbMatches(const std::string& field, const std::string& db, const std::string& user) {
    for (const std::string& item : Items(field)) {
        if (item == "replication") continue;
        if (item == "all" || item == "samerole" || item == "samegroup" || item.starts_with('@'))
            return true;
        // sameuser fits only when the database name equals the user name.
        if (item == "sameuser" ? db == user : Unquoted(item) == db) return true;
    }
    return false;
}

bool UserMatches(const std::string& field, const std::string& user) {
    for (const std::string& item : Items(field))
        if (item == "all" || item.starts_with('+') || item.starts_with('@') ||
            Unquoted(item) == user)
            return true;
    return false;
}

bool Ipv4(const std::string& text, in_addr& out) {
    return inet_pton(AF_INET, text.c_str(), &out) == 1;
}

// Whether the address field (and the mask field after it, where it is a plain address)
// takes ip; `next` is moved to the method's field.
bool AddressMatches(const std::vector<std::string>& f, std::size_t& next, in_addr ip) {
    // A hostname in this field fails the IPv4 parse, so its line never matches.
    const std::string& address = f[3];
    next = 4;
    if (address == "all" || address == "samehost" || address == "samenet") return true;
    const std::size_t slash = address.find('/');
    in_addr net{}, mask{};
    if (slash != std::string::npos) {
        const std::string bits = address.substr(slash + 1);
        if (!Ipv4(address.substr(0, slash), net) || bits.empty() || bits.size() > 2 ||
            bits.find_first_not_of("0123456789") != std::string::npos || std::stoi(bits) > 32)
            return false;
        const int n = std::stoi(bits);
        // Shifting by 32 is undefined, so /0 gets an all-zero mask directly; /24 gives 0xFFFFFF00
        // in network order.
        mask.s_addr = htonl(n == 0 ? 0u : ~0u << (32 - n));
    } else {
        // Without a slash, the mask must follow as a field of its own, and the method moves one
        // field further on.
        if (!Ipv4(address, net) || f.size() < 5 || !Ipv4(f[4], mask)) return false;
        next = 5;
    }
    return (ip.s_addr & mask.s_addr) == (net.s_addr & mask.s_addr);
}

}  // namespace

bool HbaAdmits(std::string_view fileText, const std::string& ipv4, const std::string& user,
               const std::string& db) {
    in_addr ip{};
    if (!Ipv4(ipv4, ip)) return false;
    std::size_t start = 0;
    // Using <= lets a last line without a trailing newline be read; empty text is still read as
    // one empty line.
    while (start <= fileText.size()) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos) end = fileText.size();
        const std::vector<std::string> f = HbaFields(fileText.substr(start, end - start));
        start = end + 1;
        // Five fields is the least a TCP line can have: type, database, user, address and method.
        if (f.size() < 5) continue;
        bool tcp = false;
        for (const char* type : kTcpTypes) tcp = tcp || f[0] == type;
        std::size_t method = 0;
        if (!tcp || !DbMatches(f[1], db, user) || !UserMatches(f[2], user) ||
            !AddressMatches(f, method, ip) || method >= f.size())
            continue;
        return f[method] != "reject";
    }
    return false;
}

std::string HostIpv4(const std::string& host) {
    // An empty host, or a path such as a socket directory, has no IPv4 address.
    if (host.empty() || host.front() == '/') return "";
    if (in_addr ip{}; Ipv4(host, ip)) return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only the first IPv4 result is used.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return "";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text,
              sizeof text);
    freeaddrinfo(found);
    return text;
}

}  // namespace vido
