#pragma once
// The fiscal driver for devices reached through their maker's service on the same machine:
// one TCP connection per command, an XML command document out, its sending side shut, the
// XML reply read until the service closes, the connection closed and the reply judged.
// Errors are kept as three numbers (transport, socket, device) and shown in one box.

#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/hcpbest/hcpbesttables.h"
#include "vido/fiscal/hcpbest/hcpbestxml.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class TFpHcpBest : public TFpDriver {
public:
    static constexpr const char* kClassName = "TFpHcpBest";
    std::string ClassName() const override { return kClassName; }

    // Takes the host ("localhost" when none) and the port (3535 when none); the device
    // file, speed and Cyrillic flag are not used.
    void Init(const FpArgs& args) override;
    // A host or port given here replaces; fills the message tables.
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    // Each message opens its own connection: nothing to do.
    bool Open() override;
    bool Close() override;
    // The device's date and time from its state; {empty date, ""} after the error box.
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    // Not offered yet: the receipt stays unprinted, and Printed says so.
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    FpPrinted Printed(long long mark, rt::Money amount) override;

protected:
    // One exchange; a box for each step that fails. True when the connection, the
    // sending and the reading succeeded and the reply reports success.
    bool Message(const std::string& command);
    bool iOpen();
    bool iClose();
    bool Send(const std::string& command);
    bool Receive();
    // The named attributes of the root tag's children named tag (of their children for
    // ReadTagAttr2) in the last reply.
    std::vector<hcpbest::XmlRow> ReadTagAttr(const std::string& tag,
                                             const std::vector<std::string>& names) const;
    std::vector<hcpbest::XmlRow> ReadTagAttr2(const std::string& tag,
                                              const std::vector<std::string>& names) const;
    void ErrDisplay() const;
    TFpHcpBest& LedSend(bool on);
    TFpHcpBest& LedReceive(bool on);

    long nSocket = 0;
    std::string cHost;
    int nPort = 0;
    std::string cBuffer;
    int nError = 0;
    hcpbest::CodeTable aError;
    int nErrSub = 0;
    hcpbest::CodeTable aErrSub;
    int nErrFp = 0;
    hcpbest::CodeTable aErrFp;
};

}  // namespace vido
