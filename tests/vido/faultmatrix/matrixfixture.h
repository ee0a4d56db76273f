#pragma once
// The fault matrix's fixture: one class's driver on its rig, the real sale window closing a
// sale while a fault is on, and what the device's journal and the database say afterwards.
// Each test file of the matrix builds its cells on it.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "tests/support/buildfolder.h"
#include "tests/support/modalscript.h"
#include "tests/support/registryfile.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/faultmatrix/faultrig.h"
#include "tests/vido/faultmatrix/lineforline.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/typedpayment.h"
#include "tests/vido/sale/paycash.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/paymentdialog.h"

namespace fm {

using vt::MatrixFault;

// One cell of the matrix: a class, a fault, and why the class cannot have it (empty: runs).
struct Row {
    std::string cls;
    MatrixFault fault;
    std::string skip;
    // Why the device cannot tell that it printed (empty: it can): the cashier is asked.
    std::string untold;
};

// Every class that sends its sale lines one by one, each with its rig.
inline const std::vector<std::string>& LineByLine() {
    static const std::vector<std::string> classes = {
        "TFpGaleb", "TFpGen200n", "TGpGaleb",      "TGpGaleb350", "TFp600",
        "TFpDp25",  "TFpHcp",     "TFpHcpSecunda", "TFpPosNet",   "TFpHcpBest"};
    return classes;
}

// The classes on the framed protocol's line (the DP 25 with its own commands).
inline const std::vector<std::string>& FramedLine() {
    static const std::vector<std::string> classes = {"TFpGaleb",    "TFpGen200n", "TGpGaleb",
                                                     "TGpGaleb350", "TFp600",     "TFpDp25"};
    return classes;
}

inline std::string FaultName(MatrixFault f) {
    switch (f) {
        case MatrixFault::None: return "none";
        case MatrixFault::Refusal: return "refusal";
        case MatrixFault::Silence: return "silence";
        case MatrixFault::CorruptChecksum: return "corrupt checksum";
        case MatrixFault::DelayedReply: return "delayed reply";
        case MatrixFault::DropMidReceipt: return "drop mid-receipt";
        case MatrixFault::CloseReplyDropped: return "close reply dropped";
        case MatrixFault::DbRefusesHeader: return "db refuses header";
        case MatrixFault::CrashMidReceipt: return "crash mid-receipt";
        case MatrixFault::LateReply: return "late reply";
    }
    return "?";
}

// What one cell came to, for the summary.
struct Outcome {
    std::string outcome;  // stored / open / skipped: reason
    std::string message;  // the sale's own box: why it stayed open
    std::string others;   // the device's and the server's own boxes: how many, the first
    std::string asked;    // the answers to "Da li je FP odstampao racun ?"
    std::string completion;
};

// The class's driver as the program holds it, with each Racun's completion seen.
class Watched : public vido::TFpDriver {
public:
    Watched(std::unique_ptr<vido::TFpDriver> inner, std::function<void(const rt::Value&)> onRacun)
        : inner_(std::move(inner)), onRacun_(std::move(onRacun)) {
        // The lamps the program points at this driver light for the wrapped one.
        SetRx = [this](bool on) { inner_->SetRx(on); };
        SetTx = [this](bool on) { inner_->SetTx(on); };
    }

    std::string ClassName() const override { return inner_->ClassName(); }
    void Init(const vido::FpArgs& args) override { inner_->Init(args); }
    void Create(const vido::FpArgs& given = {}) override { inner_->Create(given); }
    bool Open() override { return lConnected = inner_->Open(); }
    bool Close() override {
        lConnected = false;
        return inner_->Close();
    }
    void Destroy() override { inner_->Destroy(); }
    std::pair<rt::Date, std::string> Vreme(const rt::Date& d = {},
                                           const std::string& t = {}) override {
        return inner_->Vreme(d, t);
    }
    std::pair<bool, rt::Money> RacunInfo() override { return inner_->RacunInfo(); }
    bool RacunPlati(rt::Money amount) override { return inner_->RacunPlati(amount); }
    long long ReceiptMark(const std::string& dokId) override {
        if (blind) return -1;
        const long long mark = inner_->ReceiptMark(dokId);
        return mark < 0 || !skewed_ ? mark : mark + takingsBeside;
    }
    vido::FpLastReceipt LastReceipt(long long mark, rt::Money amount) override {
        vido::FpLastReceipt told = inner_->LastReceipt(mark, amount);
        if (told.printed == vido::FpPrinted::Open || told.printed == vido::FpPrinted::Silent)
            return told;
        if (blind) return {};
        if (skewed_) {
            // Its figures grew by more than the receipt: what they tell is that growth.
            const long long now = ReceiptMark(lastDokId_);
            told.printed = vido::FpPrinted::Unknown;
            told.finished = mark >= 0 && now > mark
                                ? std::optional<rt::Money>(rt::Money::FromPara(now - mark))
                                : std::nullopt;
        }
        return told;
    }
    long long CheckLimitMs() const override { return inner_->CheckLimitMs(); }
    bool WritesAhead() const override { return inner_->WritesAhead(); }
    bool ThroughFolder() const override { return inner_->ThroughFolder(); }
    bool TakesWhole() const override { return inner_->TakesWhole(); }
    bool PaysWithDocument() const override { return inner_->PaysWithDocument(); }
    bool ResumeReceipt(const std::string& dokId) override { return inner_->ResumeReceipt(dokId); }
    bool Poruka(const std::string& l1 = "", const std::string& l2 = "") override {
        return inner_->Poruka(l1, l2);
    }
    rt::Value Racun(QWidget* owner, const std::string& dokId, vido::TType& pay) override {
        lastDokId_ = dokId;
        rt::Value returned = inner_->Racun(owner, dokId, pay);
        skewed_ = skewed_ || takingsBeside != 0;
        onRacun_(returned);
        // The reply that told the end is lost: the program does not know the receipt ended.
        if (hideCompletion) return vido::FpRacunResult(pay, false);
        return returned;
    }
    void Tekst(const std::vector<std::string>& lines = {}) override { inner_->Tekst(lines); }
    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                  const rt::Date& to = {}) override {
        return inner_->Izvestaj(owner, tip, od, to);
    }
    bool Letnje() override { return inner_->Letnje(); }
    bool Zimsko() override { return inner_->Zimsko(); }
    bool Fioka() override { return inner_->Fioka(); }
    bool Papir(int lines = 1) override { return inner_->Papir(lines); }
    rt::Value Depozit(rt::Money amount) override { return inner_->Depozit(amount); }
    bool Status(const rt::Value& arg = {}) override { return inner_->Status(arg); }
    bool ArtikalTest() override { return inner_->ArtikalTest(); }
    bool ArtikalBrisi(long long plu, const std::string& naziv) override {
        return inner_->ArtikalBrisi(plu, naziv);
    }
    bool DeletesOneArticle() const override { return inner_->DeletesOneArticle(); }
    void ArtikleCitaj(vido::FpArticleScreen& screen) override { inner_->ArtikleCitaj(screen); }
    rt::Value ArtikleBrisi() override { return inner_->ArtikleBrisi(); }

    // A device whose figures tell nothing (no takings, no receipt state but an open one).
    bool blind = false;
    // Every receipt's end is reported as not completed.
    bool hideCompletion = false;
    // Para the device's takings seem to have grown by besides from the next receipt's end on:
    // an amount no beginning of the receipt comes to, so its figures cannot say what printed.
    long long takingsBeside = 0;

private:
    bool skewed_ = false;
    std::string lastDokId_;
    std::unique_ptr<vido::TFpDriver> inner_;
    std::function<void(const rt::Value&)> onRacun_;
};

constexpr const char* kPrintedQuestion = "Da li je FP odstampao racun ?";
constexpr const char* kWhichBeginningQuestion = "Koji racun je FP zavrsio ?";

// The sale window as the program opens it on the driver its start built.
inline std::unique_ptr<vido::TMain> SaleWindowOn(vido::TFpDriver& fp) {
    auto window = std::make_unique<vido::TMain>();
    window->Fp = &fp;
    window->Create();
    window->show();
    vt::Pump(5);
    return window;
}

// A cell's name: its driver class.
inline std::string ClassOf(const testing::TestParamInfo<std::string>& cell) { return cell.param; }

// What the settlement tells the cashier of a silent device while the sale is on screen.
inline std::string SilentText(const std::string& dokId) {
    return "Fiskalni uredjaj ne odgovara, pa se ne zna sta je zavrsio od racuna " + dokId +
           ": nista nije upisano niti ponovo poslato uredjaju.\r\nProdaja ostaje na ekranu: "
           "kada uredjaj ponovo odgovori, pritisnite End.";
}

// The sale window's own words for a sale that stayed open: the shared ones, or what the
// driver's Racun said stopped it (a family's own words).
inline bool SaleMessage(std::string text, const std::vector<std::string>& stops) {
    // The paper of a receipt settled as not finished is explained after the stop's words.
    const std::string paper = std::string("\r\n") + vido::kPaperNotReceipt;
    if (text.size() > paper.size() &&
        text.compare(text.size() - paper.size(), paper.size(), paper) == 0)
        text.resize(text.size() - paper.size());
    if (std::find(stops.begin(), stops.end(), text) != stops.end()) return true;
    namespace stop = vido::fpstop;
    for (const char* m :
         {stop::kNoAnswer, stop::kNoAnswerUnpaid, stop::kNotOpened, stop::kLineRefused,
          stop::kNotClosed, vido::kNotCompleted, vido::kStoreFailed})
        if (text == m) return true;
    return false;
}

class FaultMatrix : public FiscalDbTest, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysPos->SetNoIVar("Pos_File", rt::Value());
        SysPos->SetNoIVar("Pos_Speed", rt::Value());
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrovic");
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        SysApp->SetNoIVar("MaxKusurCek", 500);
        vido::SetPaymentDialog(vido::TNaplata::Run);
        // The header insert refused once when the sequence is set to 1.
        Exec(
            "create sequence public.fm_refuse_seq start 1000;"
            "create function public.fm_refuse_header() returns trigger language plpgsql as $$ "
            "begin if nextval('public.fm_refuse_seq') = 1 then "
            "raise exception 'Server odbija upis zaglavlja.'; end if; return new; end $$;"
            "create trigger fm_refuse before insert on " +
            Year() + ".vido_dok for each row execute function public.fm_refuse_header();");
    }
    void TearDown() override {
        window.reset();
        driver.reset();
        vido::SetOpenReceiptClaim({});
        rig.reset();
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // A new driver of the class, seen through Watched.
    std::unique_ptr<Watched> NewDriver() {
        auto made = std::make_unique<Watched>(rig->NewDriver(), [this](const rt::Value& returned) {
            const bool completed = vido::Completed(returned);
            if (!completed) stops.push_back(vido::FpStoppedText(returned));
            const std::size_t closed = Closed();
            completions += completed ? "T" : "F";
            // Where only the lost answer could tell, the driver must not claim it.
            EXPECT_EQ(completed, closed > 0 && !untold) << "completion against the journal";
        });
        made->blind = newBlind;
        return made;
    }

    vido::TMain& Open() {
        window = std::make_unique<vido::TMain>();
        window->Fp = driver.get();
        window->Create();
        window->show();
        vt::Pump(5);
        return *window;
    }

    // Three lines of new articles, 193.50 in all, on the open receipt.
    void RingUp(vido::TMain& w, int n) {
        const std::string names[] = {"Kafa", "Sok", "Sir"};
        const std::string kol[] = {"2", "1", "0.5"};
        const std::string cena[] = {"45.25", "70", "66"};
        const int tarifa[] = {1, 2, 4};
        for (int k = 0; k < 3; ++k) {
            char code[8];
            std::snprintf(code, sizeof code, "%02d%04d", n, k + 1);
            Article(code, names[k] + " " + std::to_string(n), tarifa[k], cena[k]);
            Line(w.DokId, code, kol[k], cena[k]);
        }
        w.Ds->ReFresh();
    }

    // A fourth line, 176.65, on sale n rung up: 370.15 in all.
    void RingUpFourth(vido::TMain& w, int n) {
        char code[8];
        std::snprintf(code, sizeof code, "%02d%04d", n, 4);
        Article(code, "Vino " + std::to_string(n), 1, "176.65");
        Line(w.DokId, code, "1", "176.65");
        w.Ds->ReFresh();
    }

    // Answers a dialog as the cashier would: pays 500.00 in cash (or what `typed` says),
    // closes a receipt left open, and says whether the device printed from its paper (the
    // journal).
    void Answer(QWidget* d) {
        if (auto* pay = qobject_cast<vido::TNaplata*>(d)) {
            if (typed.empty()) {
                vt::PayCash(pay, "500");
                return;
            }
            for (const auto& [edit, amount] : typed) {
                (pay->*edit)->setFocus();
                (pay->*edit)->selectAll();
                for (char ch : amount) platform::SendKey(pay->*edit, ch, true);
                platform::SendKey(pay->*edit, platform::K_TAB);
            }
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
            return;
        }
        const vt::ShownDialog shown = vt::ModalScript::Describe(d);
        QString answer;
        if (shown.text.contains(kPrintedQuestion)) {
            answer = Closed() > 0 ? "Da" : "Ne";
            asked += (asked.empty() ? "" : ", ") + answer.toStdString();
        } else if (shown.text.contains(kWhichBeginningQuestion)) {
            choicesOffered = shown.buttons.join(",").toStdString();
            // The beginning on the paper: the closed receipt's lines, or nothing.
            const int lines = !saysNothing && Closed() > 0 ? ClosedReceipt().first : 0;
            answer = lines == 0   ? QString("Nista")
                     : lines == 1 ? QString("Stavka 1")
                                  : QString("Stavke 1-%1").arg(lines);
            asked += (asked.empty() ? "" : ", ") + std::string(lines > 0 ? "Da" : "Ne");
        } else if (shown.text.contains("ZATVARANJE")) {
            answer = "Da";
            closedAtStart = true;
        } else if (shown.text.contains("Sacekati jos")) {
            answer = "Ne";  // the device stays faulted until the cell is over
        } else if (shown.text.contains("Poslati ga ponovo")) {
            answer = Closed() > 0 ? "Ne" : "Da";  // a receipt given up: on the paper or not
        } else if (shown.text.contains("ponoviti slanje racuna")) {
            answer = "Ne";  // the refusal or the silence lasts while the cell runs
        } else {
            unexpected.push_back(shown.text.toStdString());
        }
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text().remove('&').remove('~') == answer) {
                b->click();
                return;
            }
        d->close();
    }
    std::unique_ptr<vt::ModalScript> Script() {
        auto script = std::make_unique<vt::ModalScript>();
        for (int i = 0; i < 6; ++i) script->Do([this](QWidget* d) { Answer(d); }, true);
        return script;
    }
    // Closes the receipt with End, paying 500.00 in cash.
    void End(vido::TMain& w) {
        auto script = Script();
        w.Racun("G");
    }

    // The cell begins: what the device printed before is not its.
    void Mark() {
        from = rig->Device().Journal().size();
        fromReceipt = rig->Device().ClosedReceipts().size();
    }
    // The lines of the fiscalised documents stored from `first` on, in order.
    std::vector<std::string> StoredLines(const std::string& first) {
        std::vector<std::string> out;
        for (const auto& r : Rows("select a.naziv, s.kol::text, s.cena::text from " + Year() +
                                  ".vido_stav s join " + Year() +
                                  ".vido_dok d on d.kid=s.kid and d.dokid=s.dokid "
                                  "join artikli a on a.sifra=s.sifra "
                                  "where d.stt_fp and s.dokid>='" +
                                  first + "' order by s.dokid, s.dokstav"))
            out.push_back(LineKey(r[0], Figure(r[1]), Figure(r[2])));
        return out;
    }
    // Each fiscalised document's payment from `first` on, cash net of the change.
    std::vector<std::string> StoredPayments(const std::string& first) {
        std::vector<std::string> out;
        for (const auto& r :
             Rows("select (iznos-pl_cek-pl_kre-pl_ost)::text, pl_cek::text, pl_kre::text, "
                  "pl_ost::text from " +
                  Year() + ".vido_dok where stt_fp and dokid>='" + first + "' order by dokid"))
            out.push_back(PaidKey(Figure(r[0]), Figure(r[1]), Figure(r[2]), Figure(r[3])));
        return out;
    }
    // A sale's lines as stored, whatever was printed, sorted.
    std::vector<std::string> SaleLines(const std::string& dokId) {
        std::vector<std::string> out;
        for (const auto& r :
             Rows("select a.naziv, s.kol::text, s.cena::text from " + Year() +
                  ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" + dokId + "'"))
            out.push_back(LineKey(r[0], Figure(r[1]), Figure(r[2])));
        std::sort(out.begin(), out.end());
        return out;
    }
    // The device's journal since the cell began and the documents stored from `first` on
    // agree line for line (article, quantity, price) and payment for payment; no line printed
    // twice.
    void JournalAgrees(const std::string& first) {
        const std::vector<std::string> printed = PrintedLines(rig->Device(), fromReceipt);
        EXPECT_EQ(printed, StoredLines(first))
            << "the journal and the stored documents, line for line";
        EXPECT_EQ(PrintedPayments(rig->Device(), fromReceipt), StoredPayments(first))
            << "the payments the device took and the stored ones";
        std::vector<std::string> sorted = printed;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << "a line printed twice";
    }

    // The texts of the boxes shown since they were last cleared, in order.
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const auto& m : boxes.Messages()) out.push_back(m.text);
        return out;
    }

    std::vector<std::string> Journal() {
        auto j = rig->Device().Journal();
        return {j.begin() + long(std::min(from, j.size())), j.end()};
    }
    // Closed receipts in the journal since the cell began.
    std::size_t Closed() {
        auto j = Journal();
        return std::size_t(
            std::count(j.begin(), j.end(), std::string(vt::FiscalDeviceModel::kReceiptEnd)));
    }
    // Sale lines of the closed receipt, and its total line.
    std::pair<int, std::string> ClosedReceipt() {
        auto j = Journal();
        auto end = std::find(j.begin(), j.end(), std::string(vt::FiscalDeviceModel::kReceiptEnd));
        auto start = std::find(std::make_reverse_iterator(end), j.rend(),
                               std::string(vt::FiscalDeviceModel::kReceiptStart));
        int lines = 0;
        std::string total;
        for (auto it = start.base(); it != end; ++it) {
            if (it->find(" x ") != std::string::npos) ++lines;
            if (it->rfind("UKUPNO ", 0) == 0) total = *it;
        }
        return {lines, total};
    }

    // The program ended mid-receipt: window and driver thrown away, the note stays (noted:
    // a closing that sent nothing of the sale may have settled it); the real start-up builds
    // the class's driver from the settings row and opens the sale window, where End finishes
    // the sale on screen.
    void StartAgain(const std::string& dokId, bool noted = true) {
        window.reset();
        driver->Close();
        driver.reset();
        if (noted) {
            ASSERT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1")
                << "the note stays";
        }
        StartOn([&] {
            for (int retry = 0; retry < 3 && window->DokId == dokId; ++retry) End(*window);
        });
    }
    // The real start-up builds the class's driver from the settings row and opens the sale
    // window, on which work runs; the window closes after it.
    void StartOn(const std::function<void()>& work) {
        vido::RegisterFpDriver(rig->ClassName(), [this] { return NewDriver(); });
        vido::SetOpenReceiptClaim(claimAtStart ? vido::OpenReceiptClaim(vido::ClaimOpenReceipt)
                                               : vido::OpenReceiptClaim());
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        rig->Settings();
        bool ran = false;
        auto script = Script();  // questions of the start-up and of the window's opening
        vido::KASAINIT([&](vido::TFpDriver& fp) {
            ran = true;
            window = SaleWindowOn(fp);
            work();
            window.reset();
        });
        EXPECT_TRUE(ran) << "the start-up ended";
    }

    // The class's rig, started, with its settings.
    void StartRig(const std::string& cls) {
        rig = vt::Rigs().at(cls)();
        ASSERT_TRUE(rig->Start()) << "the simulator of " << cls << " did not start";
        rig->Settings();
    }
    // A new driver opened on the rig, the sale window on it and sale n rung up, watched from
    // here on; the sale's number.
    std::string OpenSale(int n) {
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        RingUp(w, n);
        Mark();
        asked.clear();
        closedAtStart = false;
        completions.clear();
        stops.clear();
        unexpected.clear();
        return w.DokId;
    }

    // A sale a failed cell left unfinished goes, so the next cell starts from a clean
    // register and device.
    void Forget(const std::string& dokId) {
        Exec("delete from " + Year() + ".vido_stav where dokid='" + dokId + "'");
        Exec("delete from vido_fiskal_stav; delete from vido_fiskal;");
        if (rig->Device().ReceiptOpen()) rig->Device().Cancel();
    }

    Outcome RunCell(const Row& row, int n) {
        Outcome o;
        driver = NewDriver();
        driver->Init(rig->Args());
        driver->Create();
        EXPECT_TRUE(driver->Open());
        auto& w = Open();
        const std::string dokId = w.DokId;
        RingUp(w, n);
        untold = !row.untold.empty();
        Mark();
        asked.clear();
        closedAtStart = false;
        completions.clear();
        stops.clear();
        unexpected.clear();
        if (row.fault == MatrixFault::DbRefusesHeader) {
            Exec("select setval('public.fm_refuse_seq', 1, false)");
        } else if (!rig->Arm(row.fault)) {
            ADD_FAILURE() << "the rig cannot put the fault on; the table says it runs";
            return {"rig cannot arm", "", "", "", ""};
        }
        boxes.Clear();
        End(w);
        rig->Disarm();
        const bool firstStored = w.DokId != dokId;
        // The sale's own message, and the boxes the device's driver or the server showed.
        std::vector<std::string> told, others;
        for (const auto& m : boxes.Messages())
            (SaleMessage(m.text, stops) ? told : others).push_back(m.text);
        // One box per fault: no box of the driver or the server repeats within the closing.
        EXPECT_EQ(std::set<std::string>(others.begin(), others.end()).size(), others.size())
            << "a box shown twice in one closing";
        if (row.fault == MatrixFault::CrashMidReceipt) {
            if (firstStored) ADD_FAILURE() << "the sale closed in spite of the crash";
            else StartAgain(dokId);
        } else {
            for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w);
        }

        const auto stored = Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                                 ".vido_dok where dokid='" + dokId + "'");
        const auto lines =
            Scalar("select count(*) from " + Year() + ".vido_stav where dokid='" + dokId + "'");
        const bool open = window && window->DokId == dokId;
        const std::size_t closed = Closed();
        o.outcome = stored.size() == 1 ? "stored" : open ? "open" : "lost";
        if (untold) {
            o.outcome += " (the device cannot tell: " + row.untold + ")";
            EXPECT_EQ(asked, "Da") << "the cashier says it printed; it is not printed again";
            EXPECT_EQ(closed, 1u);
        }
        for (const std::string& t : told) o.message += (o.message.empty() ? "" : " // ") + t;
        if (!others.empty())
            o.others = std::to_string(others.size()) + ": " + others.front().substr(0, 60);
        o.asked = asked;
        o.completion = completions;

        EXPECT_EQ(lines, "3") << "every line stored";
        EXPECT_EQ(stored.size() + (open ? 1u : 0u), 1u) << "the sale stored or on screen";
        EXPECT_LE(closed, 1u) << "fiscalised twice";
        EXPECT_EQ(stored.size(), closed) << "the database and the journal agree";
        if (!stored.empty()) {
            // A receipt the start-up closed is stored with what that close paid.
            const std::string got = closedAtStart ? "193.50" : "500.00";
            EXPECT_EQ(stored[0], (std::vector<std::string>{"193.50", "true", got}));
        }
        if (closed == 1) {
            EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")))
                << "each line printed once";
        }
        JournalAgrees(dokId);
        EXPECT_EQ(stored.size(), 1u) << "the device sound again, the sale ends stored";
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        // The cashier is told once why the sale stayed open; nothing when it closed.
        if (firstStored) {
            EXPECT_EQ(told, std::vector<std::string>{});
        } else {
            EXPECT_EQ(told.size(), 1u) << o.message;
        }
        if (row.fault == MatrixFault::None || row.fault == MatrixFault::DelayedReply) {
            EXPECT_TRUE(firstStored) << "closed at once";
            EXPECT_EQ(others, std::vector<std::string>{});
        }

        window.reset();
        if (driver) {
            driver->Close();
            driver.reset();
        }
        if (stored.empty()) Forget(dokId);
        return o;
    }

    vt::RegistryFile registry;
    std::unique_ptr<vt::FaultRig> rig;
    std::unique_ptr<Watched> driver;
    std::unique_ptr<vido::TMain> window;
    std::size_t from = 0;
    std::size_t fromReceipt = 0;  // closed receipts on the device before the cell
    bool untold = false;          // the cell's device cannot tell that it printed
    bool closedAtStart = false;   // the start-up closed the receipt left open, in cash
    // What the cashier types in the payment dialog; empty: 500.00 in cash.
    vt::TypedPayment typed;
    bool newBlind = false;     // the drivers made from now on are blind
    bool claimAtStart = true;  // the start-up lets End take on the receipt the note names
    std::string asked;
    // What the last "which receipt" question offered, its buttons joined by commas.
    std::string choicesOffered;
    // The cashier answers "Nista" to that question whatever the paper shows.
    bool saysNothing = false;
    std::string completions;
    std::vector<std::string> stops;  // what each Racun not completed said stopped it
    std::vector<std::string> unexpected;
};

// A cell on the class's rig, started before each test.
class RiggedMatrix : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartRig(GetParam()));
    }
};

}  // namespace fm
