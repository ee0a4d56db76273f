#pragma once
// Whether a pg_hba.conf text lets a TCP connection from an IPv4 address in, as the server
// decides it: the first line that matches type, database, user and address wins. What cannot
// be told from the text alone (group membership, included files, ssl) counts as matching.

#include <string>
#include <string_view>

namespace vido {

bool HbaAdmits(std::string_view fileText, const std::string& ipv4, const std::string& user,
               const std::string& db);

// The IPv4 address a connection to host goes from and to on this machine's server: the
// literal, or the first IPv4 address the name resolves to; "" for a socket folder or a host
// without one.
std::string HostIpv4(const std::string& host);

}  // namespace vido
