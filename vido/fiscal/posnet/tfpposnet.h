#pragma once
// Fiscal printers on the escape-framed PosNet text protocol, on a serial port. This class
// holds the port, the exchange of one command frame for the device's reply (with the
// cashier asked whether to wait on a silent device), the error boxes, and the value and
// text formats of the protocol.

#include <functional>
#include <string>
#include <utility>

#include "runtime/date.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/posnet/posnetframe.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class TFpPosNet : public TFpDriver {
public:
    TFpPosNet() = default;
    ~TFpPosNet() override;
    TFpPosNet(const TFpPosNet&) = delete;
    TFpPosNet& operator=(const TFpPosNet&) = delete;

    static constexpr const char* kClassName = "TFpPosNet";
    std::string ClassName() const override { return kClassName; }

    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    // Empties the members; the port stays as it is (the caller closes it first).
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;

    // The clock the waits count on, in seconds (monotonic: a wait across midnight is no
    // longer than any other).
    void SetClock(std::function<double()> seconds) { clock_ = std::move(seconds); }
    // How long the three reports are awaited before the cashier is asked; Init takes the
    // setting.
    void SetReportWait(int seconds) { nReportWait = seconds; }

protected:
    // One exchange: the frame of the command, sent, and its reply. A parameter too wide for
    // the device sends nothing: the cashier is told and the command counts as refused.
    posnet::Reply Exchange(const std::string& command, const posnet::Params& params = {});

    std::string MsgPack(const std::string& command, const posnet::Params& params) const {
        return posnet::MsgPack(command, params);
    }
    posnet::Reply MsgSndRcv(const std::string& frame);
    void Send(const std::string& frame);
    // The reply up to its end mark, as read; nError set and its box shown.
    std::string Receive(bool noLimit);
    // Reads until the end mark; sets nError to 0 or 31.
    std::string Capture(bool noLimit);
    void Check(const std::string& reply);
    std::string CheckSum(const std::string& data) const { return posnet::CheckSum(data); }
    std::vector<rt::Value> MsgUnPack(const std::string& reply) const {
        return posnet::MsgUnPack(reply);
    }
    void ErrDisplay();
    std::string ErrMsg(long long code) const { return posnet::ErrMsg(code); }
    void LedSend(bool on);
    void LedReceive(bool on);

    std::string FormatTxt(const std::string& text, const std::string& from, const std::string& to,
                          const std::string& caseMode = "") const;
    // A text in the device's letters (Cyrillic or Latin as the device prints).
    std::string DeviceText(const std::string& text) const;
    double Now() const { return clock_(); }

    int nCom = 1;
    int nBaud = 19200;
    std::string cParity = "N";
    int nDataBits = 8;
    int nStop = 1;
    bool lHs = false;
    bool lSs = true;
    bool lDtr = false;
    bool lRts = false;
    framed::LetterMap aMap;
    int nError = 0;
    bool CpCyr = false;
    int nReportWait = 300;

private:
    void ResetMembers();
    // The port this object holds open, 0 for none; released with the object at the latest.
    int heldPort_ = 0;
    std::function<double()> clock_;
};

}  // namespace vido
