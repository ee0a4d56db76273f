#pragma once
// Cash registers that run their own program and take their work from files dropped into a
// folder of this machine: a receipt file per sale into its subfolder "Bon", and empty
// marker files into "UKasu" (open the drawer, delete the register's articles). Nothing
// comes back: reports and clock changes are done on the register itself. Every file is
// written in the staging folder first and moved over, so it arrives complete and under its
// own name only; "Bon" and "UKasu" are never reached through a link.

#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/exchangefolder.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class FpProgress;

class TFpColibri : public TFpDriver {
public:
    static constexpr const char* kClassName = "TFpColibri";
    std::string ClassName() const override { return kClassName; }
    // The start waits for nothing of its device program.
    long long CheckLimitMs() const override { return 0; }
    bool TakesWhole() const override { return true; }
    bool ThroughFolder() const override { return true; }

    void Init(const FpArgs& args) override;
    // A folder given replaces the exchange folder as it is written.
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    // Echoes its arguments: the register keeps its own clock.
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    bool Papir(int lines = 1) override;
    bool Poruka(const std::string& line1 = "", const std::string& line2 = "") override;
    rt::Value Depozit(rt::Money amount) override;
    // Reports are run on the register: says so for each kind.
    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                  const rt::Date& to = {}) override;
    bool Letnje() override;
    bool Zimsko() override;
    // The drawer marker; false when it did not reach the register's folder.
    bool Fioka() override;
    bool Status(const rt::Value& arg = {}) override;
    bool ArtikalTest() override;
    // The register has no file for one article: the cashier is told so.
    bool ArtikalBrisi(long long plu, const std::string& naziv) override;
    bool DeletesOneArticle() const override { return false; }
    void ArtikleCitaj(FpArticleScreen& screen) override;
    // The delete marker, then the mirror emptied, only once the marker reached the register
    // (its numbers would clash with articles the register still holds).
    rt::Value ArtikleBrisi() override;
    // The mirror brought up to the receipt, then the receipt file, its placing recorded with
    // the sale's note before and after it moves. Completed once the file reached the
    // register's folder; otherwise the staged file stays and the cashier is told which
    // folder it did not reach.
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    // The document id as a number: it names the receipt's placing record.
    long long ReceiptMark(const std::string& dokId) override;
    // From the placing record and the folders: placed (still in "Bon" or taken) Yes, never
    // placed No. Without a mark: No when the last receipt not completed never went out.
    FpLastReceipt LastReceipt(long long mark, rt::Money amount) override;
    // The receipt's lines are recorded in its note before its file moves.
    bool WritesAhead() const override { return true; }
    std::pair<bool, rt::Money> RacunInfo() override;
    bool RacunPlati(rt::Money amount) override;
    // The refund proof does not reach this register.
    void Tekst(const std::vector<std::string>& lines = {}) override;

protected:
    // The computer's date and time ("HH:MM:SS") for the receipt's header.
    virtual std::pair<rt::Date, std::string> Now() const;
    // Stages a marker file and places it into "UKasu"; one that did not arrive (a link there,
    // a folder that refuses it) is told in a box.
    Placed Send(const std::string& name, const std::string& bytes);
    // The folder of this machine a file goes into; "" when the setting names none.
    std::string Target(const std::string& name) const;
    // That folder for the cashier; the setting as written when it names none.
    std::string Shown(const std::string& name) const;
    void LedSend(bool on);
    void LedReceive(bool on);

    std::string cPath;

private:
    std::string Issue(const std::string& dokId, TType& pay, const FpProgress& progress);
};

}  // namespace vido
