#pragma once
// The simulated fiscal device: answers every driver operation without a device. Where a
// device would print, move its clock, open the drawer or book cash it shows a box naming
// the action; during a receipt it keeps the device article mirror fp_artikli in step as if
// the device took every new article and price; it reports success for everything. Each
// exchange a device would hold is simulated: the send lamp, then the receive lamp, each lit
// for 3 hundredths of a second on the blocked GUI thread.

#include "vido/shell/tfpdriver.h"

namespace vido {

class TFpTest : public TFpDriver {
public:
    static constexpr const char* kClassName = "TFpTest";
    std::string ClassName() const override { return kClassName; }
    // Nothing is waited for.
    long long CheckLimitMs() const override { return 0; }

    void Init(const FpArgs&) override {}
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    bool Papir(int lines = 1) override;
    bool Poruka(const std::string& line1 = "", const std::string& line2 = "") override;
    rt::Value Depozit(rt::Money amount) override;
    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                  const rt::Date& to = {}) override;
    bool Letnje() override;
    bool Zimsko() override;
    bool Fioka() override;
    bool Status(const rt::Value& arg = {}) override;
    bool ArtikalTest() override;
    bool ArtikalBrisi(long long plu, const std::string& naziv) override;
    void ArtikleCitaj(FpArticleScreen& screen) override;
    rt::Value ArtikleBrisi() override;
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    std::pair<bool, rt::Money> RacunInfo() override;
    bool RacunPlati(rt::Money amount) override;
    void Tekst(const std::vector<std::string>& lines = {}) override;

protected:
    // One simulated exchange: Send, then Receive.
    void Message();
    void Send();
    void Receive();
    void LedSend(bool on);
    void LedReceive(bool on);

private:
    // One exchange, then a box with the text; true.
    bool Announce(const std::string& text, const std::string& title = "Paznja");
};

}  // namespace vido
