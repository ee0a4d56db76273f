#pragma once
// The receipt requests a folder driver placed for a device program whose answer it has not
// read yet (table vido_fiskal_zahtev), kept across a restart: written before the request
// goes, removed once its answer was read or the sale was settled without it. The register
// is the settings' one (SysPos:Kli_Sifra).

#include <optional>
#include <string>
#include <vector>

namespace vido {

struct FpRequest {
    std::string dokid;
    std::string naziv;                   // the request file's name
    std::string sadrzaj;                 // the request as placed
    std::optional<std::string> odgovor;  // its late answer, once read
    // The sale's note of the time the request went is gone or complete: the sale was stored,
    // or the cashier brought it back. False as well when no note was kept with it.
    bool settled = false;
};

// Records the request of sale dokid before it is placed, in place of an earlier one of the
// same sale. False when the server refused: nothing may be placed then.
bool NoteRequest(const std::string& driver, const std::string& dokid, const std::string& naziv,
                 const std::string& sadrzaj);
// The request of sale dokid still noted; none when there is none.
std::optional<FpRequest> NotedRequest(const std::string& driver, const std::string& dokid);
// Every request of the driver still noted, oldest first.
std::vector<FpRequest> NotedRequests(const std::string& driver);
// The late answer read for the request of sale dokid.
bool NoteRequestAnswer(const std::string& driver, const std::string& dokid,
                       const std::string& answer);
bool DropRequest(const std::string& driver, const std::string& dokid);

}  // namespace vido
