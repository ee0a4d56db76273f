#pragma once
// Fiscal printers on the framed serial protocol, on a serial port. This class holds the
// port, the exchange of one request frame for one reply frame, the error box, and the
// conversion of text to and from the device's character tables. The device commands are
// built on Message.

#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/framed/devicetext.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class TFpGaleb : public TFpDriver {
public:
    TFpGaleb() = default;
    ~TFpGaleb() override;
    TFpGaleb(const TFpGaleb&) = delete;
    TFpGaleb& operator=(const TFpGaleb&) = delete;

    static constexpr const char* kClassName = "TFpGaleb";
    std::string ClassName() const override { return kClassName; }

    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    // The device clock, whatever the arguments (GetClk).
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;

    // How long an exchange waits for its reply, in hundredths of a second.
    static constexpr long kReplyTime = 10000;
    void SetReplyTime(long hundredths) { nReplyTime = hundredths; }

protected:
    // The device clock: its date and "HH:MM:SS"; the empty date and "__:__:__" when the
    // exchange fails.
    virtual std::pair<rt::Date, std::string> GetClk();

    // One whole exchange: the next sequence number, the request, the reply and its test.
    // False when anything failed; the error box has been shown by then.
    virtual bool Message(const std::string& command, const std::string& data = "");
    virtual std::string Pack(const std::string& command, const std::string& data);
    virtual std::string CalcBCC(const std::string& span);
    virtual void Send(const std::string& frame);
    // Awaits, tests and evaluates the reply; command only names the error box.
    virtual bool Receive(const std::string& command);
    // Collects the reply: nError 0 with cBuffer filled, or 31 (nothing in time), 32 (the
    // device refused); a failed wait empties cBuffer, cRet and cReg.
    virtual void Capture();
    // One read of Capture: appends what the port delivered, possibly nothing; false when
    // the transport failed, with nError saying why.
    virtual bool ReadSome(std::string& collected);
    // Frame test of cBuffer: nError 0, 41, 42 or 43; cRet and cReg filled or emptied.
    virtual void Check();
    virtual void LedSend(bool on);
    virtual void LedReceive(bool on);
    virtual std::string ErrMsg();
    virtual void ErrDisplay(const std::string& command = "");
    virtual std::string FormatTxt(const std::string& text, const std::string& from,
                                  const std::string& to, const std::string& caseMode = "");
    virtual rt::Array Extract(const std::string& types, const std::string& separator = ",");

    int nCom = 1;
    int nBaud = 19200;
    std::string cParity = "N";
    int nDataBits = 8;
    int nStop = 1;
    bool lHs = true;
    bool lSs = false;
    bool lDtr = false;
    bool lRts = false;
    int nError = 0;
    int nErrSub = 0;
    std::string cBuffer;
    std::string cRet;
    std::string cReg;
    int nSEQ = 31;
    framed::LetterMap aMap;
    std::vector<std::string> aTar;
    bool CpCyr = false;
    long nReplyTime = kReplyTime;

private:
    void ResetMembers();
    // The port this object holds open, 0 for none; released with the object at the latest.
    int heldPort_ = 0;
};

}  // namespace vido
