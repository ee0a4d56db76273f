#pragma once
// What a simulated device does wrong, exchange by exchange, whatever its protocol. A test
// gives a plan of steps, each keyed by exchange number or command; a family's front-end
// asks the plan for the fault of every sound request it receives (Next), carries out
// what is its own (the refusal's bytes, the status flags, where its checksum sits) and
// lets Shape time the reply's bytes.
//
//   plan.Set({{.command = 52, .fault = {.dropReply = true}},        // every 52
//             {.exchange = 4, .fault = {.silent = true}}});          // silent after 3
//   Fault f = plan.Next(command);  // in the front-end, once per request

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/lineoutput.h"

namespace vt {

// How the device turns a request down instead of carrying it out.
enum class Refusal {
    None,
    Nak,     // the protocol's refusal byte or frame
    Resend,  // the protocol's request to send the frame again
    Error,   // a reply carrying the device error errorCode
};

// What goes wrong with one exchange; the default is nothing.
struct Fault {
    int delayMs = 0;      // wait before the answer
    int fillBytes = 0;    // the protocol's wait bytes, spread over the delay, before the reply
    bool silent = false;  // hears nothing and answers nothing, from this exchange on
    // carries the request out, answers nothing, and hears nothing from then on
    bool goesSilent = false;
    Refusal refusal = Refusal::None;
    int errorCode = 0;  // for Refusal::Error, in the family's own numbering
    bool corruptChecksum = false;
    bool dropReply = false;    // carries the request out and answers nothing
    int pieces = 0;            // the reply in this many pieces (0: whole) ...
    int pieceGapMs = 0;        // ... this far apart
    std::string surplus = "";  // bytes sent pieceGapMs after the reply
    // Carried out, and the reply reports these all the same: a device error in the family's
    // numbering, the paper out, the customer display missing.
    int statusError = 0;
    bool paperOut = false;
    bool displayOff = false;
};

// One step of a plan: the requests it strikes and what it does to them.
struct FaultStep {
    int exchange = 0;  // only this exchange (1: the first request after Set); 0: any
    int command = 0;   // only requests of this command; 0: any
    int after = 0;     // matching requests let through before the step strikes
    int times = 0;     // matching requests it strikes, then no more; 0: all
    Fault fault = {};
};

class FaultPlan {
public:
    FaultPlan() = default;
    FaultPlan(std::vector<FaultStep> steps) { Set(std::move(steps)); }

    // A new plan; the count of exchanges starts again and the device hears again. A
    // silence that strikes every request from the start (no key, no count) takes hold at
    // once: not even a damaged frame is answered.
    void Set(std::vector<FaultStep> steps);
    // The fault of the next sound request, of that command: every step that strikes it
    // applies, a later step's field winning where two set the same one. A silence that
    // strikes stays.
    Fault Next(int command);
    // The device has fallen silent: it hears nothing more until the next Set.
    bool Silent() const;
    // Sound requests counted since Set.
    int Exchanges() const;

private:
    struct Counted {
        FaultStep step;
        int passed = 0;
        int struck = 0;
    };
    mutable std::mutex mu_;
    std::vector<Counted> steps_;
    int exchanges_ = 0;
    bool silent_ = false;
};

// A reply timed as the fault says: after the delay (fill bytes spread over it), in pieces
// pieceGapMs apart, the surplus bytes last. Nothing for a silence or a dropped reply.
std::vector<LineOutput> Shape(const Fault& fault, const std::string& reply, char fill);

}  // namespace vt
