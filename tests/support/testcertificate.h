#pragma once
// A self-signed certificate made at test time, for the https test server and for the
// client that is told to trust it. Test-only: a fresh key each time, valid for a week.

#include <string>

#include "tests/support/httptestserver.h"

namespace vt {

// Writes <folder>/<name>.pem (the certificate) and <folder>/<name>.key (its key).
// altNames: the subjectAltName entries the certificate is valid for.
TlsFiles MakeTestCertificate(const std::string& folder, const std::string& name,
                             const std::string& altNames = "IP:127.0.0.1");

}  // namespace vt
