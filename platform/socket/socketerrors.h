#pragma once
// Socket errors as the program knows them: Windows Sockets error codes, and their Serbian
// texts for the error box of the network fiscal driver.

#include <string>
#include <utility>
#include <vector>

namespace platform::socket {

// The Windows Sockets code for a POSIX errno value; 20000 + the value for one that has no
// counterpart (its text is then the unknown error's).
int WsaError(int posixError);
// The Windows Sockets code for a failed address lookup (getaddrinfo's EAI_ value).
int WsaLookupError(int gaiError);
// The text of a code: Serbian for the common ones, empty for a few rare ones, "Nepoznata
// greska" for any other.
std::string SocketErrorText(int code);
// Every code the program knows with its text (empty for the rare ones), in one list.
std::vector<std::pair<int, std::string>> SocketErrorTable();

}  // namespace platform::socket
