#pragma once
// A simulated local XML fiscal service on 127.0.0.1 (a port the system picks): every
// connection carries one command document, read until the driver shuts down its sending
// side, and gets one XML reply, after which the service closes the connection. Each
// document is recorded, and one that is not well-formed XML fails the running test. The
// device behind it is the kit's FiscalDeviceModel: articles by PLU, the receipt with its
// subtotal, payments and the close, reports, the journal. Given a port, it listens there.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"

namespace vt {

// What the service does wrong on purpose.
struct HcpBestFaults {
    bool silent = false;            // takes the document and never answers
    int pieces = 1;                 // the reply in this many writes ...
    int pieceGapMs = 0;             // ... this far apart
    bool cutReply = false;          // closes after half of the reply
    std::string rawReply;           // sent as it is instead of the answer (not empty)
    std::string failCommand;        // this command ...
    std::string failNumber;         // ... is answered with this NUMBER
    int replySize = 0;              // answers padded with inner blanks to exactly this size
    std::string replyPrefix;        // sent before the answer (blanks, say)
    std::string replySuffix;        // and after it
    int failTimes = -1;             // failCommand refused this many times (-1: always)
    std::string dropReplyOf;        // this kind is carried out, then closed without a reply ...
    int dropTimes = -1;             // ... this many times (-1: always)
    std::string silentFrom;         // from this kind on the service takes and never answers
    bool addToOpenReceipt = false;  // a receipt document while one is open adds its lines
    std::string forgetAfter;        // once this kind is answered the open receipt is dropped
    std::string holdReplyOf;        // this kind is carried out and its reply held; nothing
                                    // later is answered until the faults are set again
    bool keepOpen = false;          // the connection stays open after the reply
    std::string stream;             // sent over and over instead of a reply, never closing
};

class HcpBestService {
public:
    static constexpr const char* kHost = "127.0.0.1";

    explicit HcpBestService(int port = 0);
    ~HcpBestService();
    HcpBestService(const HcpBestService&) = delete;
    HcpBestService& operator=(const HcpBestService&) = delete;

    bool IsValid() const { return listener_ >= 0; }
    int Port() const { return port_; }

    void SetFaults(const HcpBestFaults& faults);
    // Refused connections while on; the port stays the service's.
    void Refuse(bool on);
    // The device clock the state reply gives, "YYYY-MM-DD HH:MM:SS".
    void SetClock(const std::string& vreme);

    // The documents received, in order, byte for byte.
    std::vector<std::string> Documents() const;
    // The kind of each document received: a command's or an article's CMD, "RACUN" for a
    // receipt, "PAY" for a payment.
    std::vector<std::string> Commands() const;
    static std::string KindOf(const std::string& document);

    FiscalDeviceModel& Device() { return device_; }
    int Accepted() const { return accepted_; }
    // Replies held so far (holdReplyOf).
    int Held() const { return held_; }

    // The cashier pays the receipt the device holds open on the device's own keys, what is due
    // in cash, and the device closes it: the program hears nothing of it, and the service
    // reports no receipt open from then on, as after any close. False when none was open.
    bool PayOnKeys();
    // The reply to a document as the device model gives it (carried out), without faults.
    std::string Answer(const std::string& document);
    // Returns once no document is being carried out: one the device began (and a fault
    // interrupted the program in the middle of) is then on the device whole. False when one
    // is still under way after the limit (a test's bound, not a wait for the device).
    bool WaitCarried(int limitMs = 60'000);
    // The reply frame around a result row and data lines.
    static std::string Reply(const std::string& number, const std::vector<std::string>& data,
                             const std::string& description = "");

private:
    void Run();
    void Serve(int fd);
    std::string ReadDocument(int fd);
    void Write(int fd, const std::string& reply, const HcpBestFaults& faults);
    HcpBestFaults Faults() const;
    // The refusal number for kind when a fault asks for one ("" otherwise); counts it.
    std::string Refusal(const std::string& kind);
    std::string Carry(const std::string& document);

    mutable std::mutex mu_;
    std::condition_variable carried_;
    int carrying_ = 0;  // documents being carried out (under mu_)
    HcpBestFaults faults_;
    std::string clock_ = "2024-03-05 14:22:10";
    std::vector<std::string> documents_;
    bool silenced_ = false;
    FiscalDeviceModel device_;
    std::atomic<int> listener_{-1};
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> refusing_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> held_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> connections_;
};

}  // namespace vt
