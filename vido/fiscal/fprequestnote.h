#pragma once
// The receipt requests a folder driver placed for a device program whose answer it has not
// read yet (table vido_fiskal_zahtev), kept across a restart: written before the request
// goes, removed once its answer was read or the sale was settled without it. The register
// is the settings' one (SysPos:Kli_Sifra). When a request was placed is kept on the server's
// clock, which a crash of the program does not stop: its answer limit runs from then.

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
    // Milliseconds since it was last placed, on the server's clock when it was read (0 for a
    // clock set back; at most a day).
    long long placedAgoMs = 0;
};

// Records the request of sale dokid before it is placed, in place of an earlier one of the
// same sale, placed now. False when the server refused: nothing may be placed then.
bool NoteRequest(const std::string& driver, const std::string& dokid, const std::string& naziv,
                 const std::string& sadrzaj);
// The request of sale dokid is placed now: written just before its file goes and again once
// it is there. False when the server refused.
bool NoteRequestPlaced(const std::string& driver, const std::string& dokid);
// The request of sale dokid still noted; none when there is none.
std::optional<FpRequest> NotedRequest(const std::string& driver, const std::string& dokid);
// Every request of the driver still noted, oldest first.
std::vector<FpRequest> NotedRequests(const std::string& driver);
// The late answer read for the request of sale dokid.
bool NoteRequestAnswer(const std::string& driver, const std::string& dokid,
                       const std::string& answer);
bool DropRequest(const std::string& driver, const std::string& dokid);

// What is left of a request's answer limit of limitMs: 0 once it ran out.
long long LimitLeftMs(const FpRequest& r, long long limitMs);
// The most any request of the driver whose answer is still awaited for a sale not settled has
// left of its answer limit of limitMs: how long a start waits before it may ask anything.
long long AwaitedLeftMs(const std::string& driver, long long limitMs);

}  // namespace vido
