#pragma once
// The Gen200 fiscal printer reached over the local network: the framed protocol and every
// device command of TFpGaleb, carried over TCP, one connection per message. Only the
// transport, the error box and the display's character table differ.

#include <string>

#include "platform/socket/socket.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/tcplink.h"

namespace vido {

class TFpGen200n : public TFpGaleb {
public:
    static constexpr const char* kClassName = "TFpGen200n";
    // The serial printers' model, its customer display in the device's Latin table.
    TFpGen200n();
    std::string ClassName() const override { return kClassName; }
    // Connected for Open, and again for the clock read.
    long long CheckLimitMs() const override {
        return 2LL * platform::socket::kConnectWaitMs + TFpGaleb::CheckLimitMs();
    }

    // Settings key of the device address used when none is given, and its default.
    static constexpr const char* kHostKey = "fiscal/netHost";
    static constexpr const char* kDefaultHost = "192.168.1.100";
    static constexpr int kDefaultPort = 20;

    // The address becomes the host and the port the TCP port; file and speed are unused.
    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    // A probe: one connection opened and closed again.
    bool Open() override;
    // Nothing is held between messages: nothing to close.
    bool Close() override;
    // The connection of one message; an error box on failure.
    bool iOpen();
    bool iClose();
    // The text of the socket error in nErrNet.
    std::string ErrNet() const;

protected:
    bool Message(const std::string& command, const std::string& data = "") override;
    // Sets nError 61 and nErrNet when the socket refuses the frame.
    void Send(const std::string& frame) override;
    void Capture() override;
    bool ReadSome(std::string& collected) override;
    void ErrDisplay(const std::string& command = "") override;
    // Device articles are numbered by their article code, every article of the receipt;
    // one the device already holds is taken, repriced where its price differs.
    FpArtikliUpkeep::Options UpkeepOptions() override;

    long nSocket = 0;
    std::string cHost;
    int nPort = kDefaultPort;
    int nErrNet = 0;

private:
    FpTcpLink link_;
};

namespace framed {

// The network driver's text for a transport error number; "Nepoznata greska" for one it
// does not know. 51 and 61 carry further lines that the driver adds.
std::string NetErrorText(int error);

// The device number of an article code (FpCodePlu).
inline long long CodePlu(const std::string& code) { return FpCodePlu(code); }

}  // namespace framed

}  // namespace vido
