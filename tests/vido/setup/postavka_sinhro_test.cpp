// "Sinhronizuj" of the settings dialog against master servers of each version: what the
// stored row and the fields take, the refusals, the master connection closed on every path.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/text.h"
#include "tests/support/masterdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/setup/postavkasinhro.h"
#include "vido/setup/tpostavka.h"
#include "vido/shell/masterlink.h"
#include "vido/shell/settings.h"

namespace {

using vido::TPostavka;

// The thirteen transferred columns and the stamp.
const char* const kTransferred =
    "array['kli_sifra','kli_pib','kli_naziv','kli_adresa','kli_mesto','kli_mb','kli_sd',"
    "'kli_obveznik','obj_sifra','obj_naziv','obj_adresa','obj_mesto','obj_maska','stamp']";

// Makes an SQL literal with each single quote doubled, e.g. ko'rak becomes 'ko''rak'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// A TCP port on 127.0.0.1 that serves each connection with `serve` on its own thread, one
// connection after another, counting them.
class Listener {
public:
    // The address is zeroed, so port 0 lets the system pick a free port; getsockname then reads
    // the chosen port back into `a`.
    explicit Listener(std::function<void(int)> serve) : serve_(std::move(serve)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Connections are served one at a time on this thread, and each is closed once serve_
        // returns.
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(fd_, nullptr, nullptr);
                // After Stop shuts the socket down, accept fails or stop_ is already set; a
                // connection accepted at that point is closed unserved.
                if (c < 0 || stop_) {
                    if (c >= 0) ::close(c);
                    return;
                }
                // The count goes up before serving, so a test sees the attempt even when serve_
                // hangs up at once.
                ++accepted_;
                serve_(c);
                ::close(c);
            }
        });
    }
    ~Listener() { Stop(); }
    // Ends the thread; a derived server calls it before its own members go.
    void Stop() {
        // A second call returns here because the thread was already joined, so the base destructor
        // may call Stop again.
        if (!thread_.joinable()) return;
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int Port() const { return port_; }
    int Accepted() const { return accepted_; }

private:
    std::function<void(int)> serve_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the listener thread writes it while the test thread reads it.
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

// A TCP port that accepts and at once hangs up.
class HangUp : public Listener {
public:
    // Serving does nothing, so each connection is closed right after it is accepted.
    HangUp() : Listener([](int) {}) {}
};

// A server that speaks just enough of PostgreSQL's protocol to ask for a clear-text password:
// it refuses encryption, takes the start-up message, asks, and records what it is given.
class CleartextServer : public Listener {
public:
    // The destructor stops the thread first, so Serve is not running while mutex_ and passwords_
    // are destroyed, which happens before the base destructor would stop it.
    CleartextServer() : Listener([this](int c) { Serve(c); }) {}
    ~CleartextServer() { Stop(); }
    // Returns a copy taken under the lock, since the listener thread may still append.
    std::vector<std::string> Passwords() const {
        std::lock_guard lock(mutex_);
        return passwords_;
    }
    int StartUps() const { return startUps_; }

private:
    // Loops until all n bytes have come in; an end of stream or an error gives false.
    static bool Read(int c, char* to, std::size_t n) {
        for (std::size_t got = 0; got < n;) {
            const ssize_t r = ::read(c, to + got, n - got);
            if (r <= 0) return false;
            got += std::size_t(r);
        }
        return true;
    }
    // Reads four bytes as a big-endian unsigned number, e.g. 00 00 00 08 gives 8.
    static std::uint32_t Int(const char* p) {
        return (std::uint32_t(std::uint8_t(p[0])) << 24) |
               (std::uint32_t(std::uint8_t(p[1])) << 16) |
               (std::uint32_t(std::uint8_t(p[2])) << 8) | std::uint32_t(std::uint8_t(p[3]));
    }
    void Serve(int c) {
        char head[8];
        for (;;) {  // encryption requests first, each refused with "N"
            // Every start-up packet begins with a 4-byte length that counts itself, then a 4-byte
            // code.
            if (!Read(c, head, 8)) return;
            const std::uint32_t code = Int(head + 4);
            if (code != 80877103 && code != 80877104) break;
            if (::write(c, "N", 1) != 1) return;
        }
        // The 8 bytes already read are part of the length, so the rest is Int(head) - 8 bytes.
        std::string rest(Int(head) - 8, '\0');
        if (!Read(c, rest.data(), rest.size())) return;
        ++startUps_;
        // The password request of the class comment: type 'R', a length of 8 covering the length
        // field and the 4-byte request code.
        const char ask[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
        if (::write(c, ask, sizeof ask) != sizeof ask) return;
        char type[5];
        // Only a 'p' message is taken; its length counts its own 4 bytes, so the password is Int -
        // 4 bytes.
        if (!Read(c, type, 5) || type[0] != 'p') return;
        std::string password(Int(type + 1) - 4, '\0');
        if (!Read(c, password.data(), password.size())) return;
        std::lock_guard lock(mutex_);
        // c_str() cuts the text at its first NUL, so the terminator sent with the password is not
        // kept.
        passwords_.push_back(password.c_str());
    }

    std::atomic<int> startUps_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> passwords_;
};

class Sinhro : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Marker is set so tests can show that the dialog leaves the rest of SysPos alone.
        SysPos->SetNoIVar("Marker", 7);
        Exec(
            "insert into moduli (sifra, tip, naziv, klasa, \"CommType\") values "
            "('001', 'FP', 'Simulacija', 'FpTest', 'Test')");
    }

    // The stored row of a register under a master: client, register, the master's values,
    // and a firm and shop of its own from before.
    void StoredRow(const vt::MasterDb& m, const std::string& klijent, const std::string& pos,
                   const std::string& version, bool complete = true) {
        // Besides the client and register, the row holds old firm and shop values for a transfer
        // to overwrite, the master's real connection values with its password, a fixed old stamp,
        // and an empty pos_ibfm when `complete` is false.
        Exec(
            "insert into postavka (kli_sifra, pos_sifra, obj_sifra, kli_naziv, kli_pib, "
            "kli_obveznik, obj_naziv, obj_maska, kli_tekuci, pos_ibfm, pos_driver, pos_type, "
            "master_present, master_persist, master_host, master_db, master_user, master_pass, "
            "master_verzija, stamp) values (" +
            Quoted(klijent) + ", " + Quoted(pos) + ", '777', 'Stara firma', '555', true, " +
            "'Stari objekat', 'S77777', '160-1234-55', " + (complete ? "'AB123456'" : "''") +
            ", 'FpTest', 'Test', true, false, " + Quoted(m.Host()) + ", " + Quoted(m.Db()) + ", " +
            Quoted(m.Role()) + ", " + Quoted(m.Password()) + ", " + Quoted(version) +
            ", '2001-02-03 04:05:06')");
    }

    // The whole row as jsonb text, compared before and after a click that must change nothing.
    std::string Row() { return Scalar("select to_jsonb(p)::text from postavka p"); }
    // jsonb minus a text array drops those keys, leaving only the columns a transfer must not
    // touch.
    std::string Untransferred() {
        return Scalar(std::string("select (to_jsonb(p) - ") + kTransferred +
                      ")::text from postavka p");
    }

    static void Show(TPostavka& d) {
        d.Create();
        d.show();
        QApplication::setActiveWindow(&d);
    }

    // The twelve fields as shown, "|" after each; the check box as its caption.
    static std::string Fields(const TPostavka& d) {
        std::string out;
        for (const vido::TEditString* e :
             {d.EdtFrmPib, d.EdtFrmNaziv, d.EdtFrmAdresa, d.EdtFrmMesto, d.EdtFrmMb, d.EdtFrmSd})
            out += rt::RTrim(e->text().toStdString()) + "|";
        out += d.ChkFrmPdv->text().toStdString() + (d.ChkFrmPdv->isChecked() ? "+" : "-") + "|";
        for (const vido::TEditString* e :
             {d.EdtObjId, d.EdtObjNaziv, d.EdtObjAdresa, d.EdtObjMesto, d.EdtObjSifarnik})
            out += rt::RTrim(e->text().toStdString()) + "|";
        return out;
    }

    // Select all and Delete empties the field before typing, so text "" leaves it empty.
    static void Retype(vido::TEditString* e, const std::string& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        vt::TypeText(e, QString::fromStdString(text));
    }

    static void Click(TPostavka& d) { QTest::mouseClick(d.BtnMbSinhro, Qt::LeftButton); }
};

TEST(SinhroStatements, EachVersionHasItsStatement) {
    struct Case {
        const char* version;
        int lines;
        const char* from;  // the line naming the master's tables
    } cases[] = {
        {"0.000", 3, "from postavka;"},
        {"1.000", 0, ""},
        {"1.500", 4,
         "from (select * from magacini where partner='00'||$KLIJENT and "
         "sifra=substr($POS,1,2)) p"},
        {"2.000", 5,
         "from (select * from magacini where klijent=$KLIJENT and sifra=$POS and status=true) p"},
        {"3.000", 0, ""},
    };
    for (const auto& c : cases) {
        const std::string sql = vido::MasterStatement(c.version);
        std::vector<std::string> lines;
        // Collects each CRLF-terminated line; text after the last CRLF would be lost, which the
        // ends_with check below rules out.
        for (std::size_t at = 0, end; (end = sql.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            lines.push_back(sql.substr(at, end - at));
        EXPECT_EQ(int(lines.size()), c.lines) << c.version;
        EXPECT_TRUE(sql.empty() || sql.ends_with("\r\n")) << c.version;
        if (c.lines) {
            EXPECT_EQ(lines[2], c.from) << c.version;
        }
        // No bare line feed may hide inside a CRLF line.
        for (const auto& l : lines) EXPECT_EQ(l.find("\n"), std::string::npos) << c.version;
    }
    EXPECT_EQ(vido::MasterStatement("0.000"),
              "select kli_sifra, kli_pib, kli_naziv, kli_adresa, kli_mesto, kli_mb, kli_sd, "
              "kli_obveznik,\r\nobj_sifra, obj_naziv, obj_adresa, obj_mesto, obj_maska\r\n"
              "from postavka;\r\n");
    const std::string update = vido::SinhroUpdateStatement();
    EXPECT_TRUE(update.starts_with("update postavka\r\nset kli_sifra=$KLI_SIFRA, "));
    EXPECT_TRUE(update.ends_with("obj_maska=$OBJ_MASKA,\r\nstamp=now();\r\n"));
}

TEST(SinhroStatements, TheConnectionTextQuotesEveryValue) {
    // Each value is trimmed and single-quoted, with quotes and backslashes escaped by a backslash:
    // " a b'c\d  " becomes 'a b\'c\\d'.
    vido::SinhroInput in{"123", "015", "  db.example ", " baza ", " ko'rak ", " a b'c\\d  ", {}};
    EXPECT_EQ(vido::SinhroConnInfo(in, 5433),
              "host='db.example' port='5433' dbname='baza' user='ko\\'rak' "
              "password='a b\\'c\\\\d'");
    // Text with a space and "=" stays inside one quoted dbname value, so it cannot add a second
    // keyword.
    in.db = "x dbname=postgres";
    EXPECT_NE(vido::SinhroConnInfo(in, 5432).find("dbname='x dbname=postgres'"), std::string::npos);
}

TEST_F(Sinhro, EachVersionWritesTheRowAndTheFields) {
    struct Case {
        const char* version;
        const char* klijent;
        const char* pos;
        const char* row;     // the thirteen columns trimmed, "|" after each
        const char* fields;  // as Fields() gives them
    } cases[] = {
        {"0.000", "123", "015",
         "999|101202303|Glavna Kasa Đurđević d.o.o.|Bulevar oslobođenja 12|Novi Sad|08123456|4711|"
         "t|001|Prodavnica Centar|Zmaj Jovina 3|Novi Sad|M12301|",
         "101202303|Glavna Kasa Đurđević d.o.o.|Bulevar oslobođenja 12|Novi Sad|08123456|4711|"
         "Obveznik PDV-a+|001|Prodavnica Centar|Zmaj Jovina 3|Novi Sad|M12301|"},
        {"1.500", "123", "015",
         "123|100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|t|01|"
         "Prodavnica Centar|Knez Mihailova 1|Beograd|12301|",
         "100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|Obveznik PDV-a+|01|"
         "Prodavnica Centar|Knez Mihailova 1|Beograd|12301|"},
        {"1.500", "123", "025",
         "123|100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|t|02|"
         "Prodavnica Zemun|Glavna 20|Zemun|XXXXX|",
         "100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|Obveznik PDV-a+|02|"
         "Prodavnica Zemun|Glavna 20|Zemun|XXXXX|"},
        {"1.500", "123", "035",
         "123|100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|t|03|"
         "Prodavnica Vračar|Njegoševa 7|Beograd|123XX|",
         "100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|Obveznik PDV-a+|03|"
         "Prodavnica Vračar|Njegoševa 7|Beograd|123XX|"},
        {"1.500", "456", "01",
         "456|400500600|Radnja Šećer|Glavna 1|Čačak|07000456|4711|f|01|Radnja Šećer|"
         "Glavna 1|Čačak|XXXXX|",
         "400500600|Radnja Šećer|Glavna 1|Čačak|07000456|4711|Van PDV-a-|01|Radnja Šećer|"
         "Glavna 1|Čačak|XXXXX|"},
        // A shop without its firm: the firm's fields are emptied, "PDV" cleared.
        {"1.500", "789", "015", "|||||||f|01|Kiosk bez firme|Trg 1|Kraljevo|XXXXX|",
         "||||||Van PDV-a-|01|Kiosk bez firme|Trg 1|Kraljevo|XXXXX|"},
        {"2.000", "123", "015",
         "123|100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|t|001|"
         "Prodavnica Centar|Knez Mihailova 1|Beograd|M12301|",
         "100200300|Firma Đurđević d.o.o.|Kralja Petra 5|Beograd|07000123|4719|Obveznik PDV-a+|"
         "001|Prodavnica Centar|Knez Mihailova 1|Beograd|M12301|"},
        {"2.000", "456", "015",
         "456|400500600|Radnja Šećer|Glavna 1|Čačak|07000456|4711|f|002|Radnja Šećer|"
         "Glavna 1|Čačak|M45602|",
         "400500600|Radnja Šećer|Glavna 1|Čačak|07000456|4711|Van PDV-a-|002|Radnja Šećer|"
         "Glavna 1|Čačak|M45602|"},
        {"2.000", "789", "015", "|||||||f||||||", "||||||Van PDV-a-||||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.klijent + "/" + c.pos);
        Exec("delete from postavka");
        // Each case gets a new master with the layout of its version.
        vt::MasterDb master(c.version);
        ASSERT_EQ(master.Error(), "");
        master.PointSysPos();
        StoredRow(master, c.klijent, c.pos, c.version);
        // Taken before the click, to show that the transfer touched only the thirteen columns and
        // the stamp.
        const std::string untouched = Untransferred();
        boxes.Clear();
        vt::ModalScript script;
        {
            // The block destroys the dialog before the row is read, so any master connection it
            // held is gone.
            TPostavka d;
            Show(d);
            Click(d);
            EXPECT_EQ(Fields(d), c.fields);
            // The client field keeps the typed code even where the master's row has another, as in
            // the "0.000" case where the row gets 999.
            EXPECT_EQ(d.EdtPosKli->text().toStdString(), c.klijent);  // as typed
            EXPECT_EQ(d.EdtMbPass->text().toStdString(), "");         // the stored one was sent
            if (std::string(c.version) == "2.000" && std::string(c.klijent) == "123") {
                EXPECT_FALSE(vt::SaveScreenshot(&d, "setup_postavka_sinhro").isEmpty());
            }
            // Hiding skips the closing save, so the row read below is exactly what the transfer
            // wrote.
            d.hide();  // no closing save
        }
        EXPECT_EQ(Shown(), "");
        EXPECT_TRUE(script.Shown().empty());
        const auto rows = Rows(
            "select kli_sifra, kli_pib, kli_naziv, kli_adresa, kli_mesto, kli_mb, kli_sd, "
            "kli_obveznik, obj_sifra, obj_naziv, obj_adresa, obj_mesto, obj_maska from "
            "postavka");
        ASSERT_EQ(rows.size(), 1u);
        std::string row;
        // Cells are trimmed because the columns may be stored padded.
        for (const auto& cell : rows[0]) row += rt::AllTrim(cell) + "|";
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(Untransferred(), untouched);  // nothing else
        // The update sets the stamp to now(), replacing the stored one from 2001.
        EXPECT_EQ(Scalar("select stamp > now() - interval '1 hour' from postavka"), "t");
        // A transfer writes only the row and the fields, never SysPos.
        EXPECT_EQ(SysPos->Get("Marker").Int(), 7);
        EXPECT_TRUE(SysPos->Get("Kli_Naziv").IsNil());
        EXPECT_EQ(master.SessionsSettled(0), 0);
    }
}

TEST_F(Sinhro, WithoutAMasterRowOrAWayInNothingChanges) {
    struct Case {
        const char* name;
        const char* layout;   // the master's own
        const char* version;  // chosen in the dialog
        const char* klijent;
        const char* pos;
        std::string db;    // typed over the stored one when not empty
        std::string pass;  // the same
        const char* shown;
    } cases[] = {
        {"inactive register", "2.000", "2.000", "123", "016", "", "",
         "Paznja|Uneto mesto prodaje nije aktivno !"},
        {"version 1.000", "2.000", "1.000", "123", "015", "", "",
         "Paznja|Uneto mesto prodaje nije aktivno !"},
        {"no such shop", "1.500", "1.500", "999", "015", "", "",
         "Paznja|Uneto mesto prodaje nije aktivno !"},
        {"wrong password", "2.000", "1.000", "123", "015", "", "pogresna",
         "Paznja|Master server nije u funkciji !"},
        // Another database never gets the stored password: one is typed.
        {"no such database", "2.000", "2.000", "123", "015", "nema_baze", "neka",
         "Paznja|Master server nije u funkciji !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from postavka");
        vt::MasterDb master(c.layout);
        ASSERT_EQ(master.Error(), "");
        master.PointSysPos();
        StoredRow(master, c.klijent, c.pos, c.version);
        // The row before the click; a refused transfer must leave it whole, stamp included.
        const std::string before = Row();
        boxes.Clear();
        TPostavka d;
        Show(d);
        if (!c.db.empty()) Retype(d.EdtMbDb, c.db);
        if (!c.pass.empty()) Retype(d.EdtMbPass, c.pass);
        // The fields before the click, which a refused transfer must leave as shown.
        const std::string fields = Fields(d);
        Click(d);
        // With version 1.000 the master statement is empty, so a working connection still ends as
        // "not active"; a wrong password or database ends as the server being down.
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Fields(d), fields);
        EXPECT_EQ(Row(), before);
        // No message may reveal the master's password, role or database name.
        for (const auto& m : boxes.Messages())
            for (const std::string& secret : {master.Password(), master.Role(), master.Db()})
                EXPECT_EQ(m.text.find(secret), std::string::npos) << m.text;
        EXPECT_EQ(master.SessionsSettled(0), 0);
        d.hide();
    }
}

TEST_F(Sinhro, AStatementTheMasterRefusesEndsLikeNoRow) {
    // The 2.000 layout lacks what the 1.500 statement reads, so the master refuses the statement.
    vt::MasterDb master("2.000");  // no partneri with pdv_obv: the 1.500 statement fails
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    StoredRow(master, "123", "015", "1.500");
    const std::string before = Row();
    TPostavka d;
    Show(d);
    Click(d);
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].title.rfind("Result:", 0), 0u);  // the library's first
    EXPECT_EQ(boxes.Messages()[1].text, "Uneto mesto prodaje nije aktivno !");
    EXPECT_EQ(Row(), before);
    EXPECT_EQ(master.SessionsSettled(0), 0);
    d.hide();
}

TEST_F(Sinhro, IncompleteInputConnectsToNothing) {
    HangUp port;
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    // The master port setting now names the hang-up port, so only a complete attempt reaches it
    // and fails.
    vido::Settings().SetValue(vido::Settings::kMasterPort, port.Port());
    StoredRow(master, "123", "015", "2.000");
    const std::string before = Row();

    struct Case {
        const char* name;
        std::function<void(TPostavka&)> change;
        const char* shown;
        bool attempted;
    } cases[] = {
        {"Klijent ID", [](TPostavka& d) { Retype(d.EdtPosKli, ""); }, "Nepotpuni podaci !", false},
        {"POS ID", [](TPostavka& d) { Retype(d.EdtPosId, ""); }, "Nepotpuni podaci !", false},
        {"Host", [](TPostavka& d) { Retype(d.EdtMbHost, "   "); }, "Nepotpuni podaci !", false},
        {"Db", [](TPostavka& d) { Retype(d.EdtMbDb, ""); }, "Nepotpuni podaci !", false},
        {"User", [](TPostavka& d) { Retype(d.EdtMbUser, ""); }, "Nepotpuni podaci !", false},
        {"another host without a password", [](TPostavka& d) { Retype(d.EdtMbHost, "drugi"); },
         "Za ovaj master server lozinku morate uneti !", false},
        {"another user without a password", [](TPostavka& d) { Retype(d.EdtMbUser, "drugi"); },
         "Za ovaj master server lozinku morate uneti !", false},
        // As loaded from a row whose version is none of the list's.
        {"no version", [](TPostavka& d) { d.LstMbVerzija->SetData(rt::Value(""), false); },
         "Nepotpuni podaci !", false},
        // Everything there: the server on that port hangs up.
        {"complete", [](TPostavka&) {}, "Master server nije u funkciji !", true},
    };
    // Host "   " counts as empty; another host or user than the stored one needs a typed password,
    // and these refusals come before any connection, which `attempted` checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        // Taken per case, so each case sees only its own connection attempts.
        const int accepted = port.Accepted();
        TPostavka d;
        Show(d);
        c.change(d);
        Click(d);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
        EXPECT_EQ(boxes.Messages()[0].text, c.shown);
        EXPECT_EQ(port.Accepted() > accepted, c.attempted);
        EXPECT_EQ(Row(), before);
        d.hide();
    }
}

TEST_F(Sinhro, TypedValuesCannotAddKeywords) {
    // Typed into "Db", an added keyword would name the master database itself.
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    StoredRow(master, "123", "015", "2.000");
    const std::string before = Row();
    TPostavka d;
    Show(d);
    // Quoted as a whole, the text names a database that does not exist, so even the right password
    // fails.
    Retype(d.EdtMbDb, "x dbname=" + master.Db());
    Retype(d.EdtMbPass, master.Password());
    Click(d);
    EXPECT_EQ(Shown(), "Paznja|Master server nije u funkciji !");
    EXPECT_EQ(Row(), before);
    d.hide();
}

TEST_F(Sinhro, ARefusedLocalUpdateLeavesRowAndFields) {
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    StoredRow(master, "123", "015", "2.000");
    // Every later change of the row is refused.
    Exec("alter table postavka add constraint no_change check (stamp < '2000-01-01') not valid");
    const std::string before = Row();
    TPostavka d;
    Show(d);
    const std::string fields = Fields(d);
    Click(d);
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].title.rfind("Result:", 0), 0u);
    // The library's message names the refused constraint.
    EXPECT_NE(boxes.Messages()[0].text.find("no_change"), std::string::npos);
    EXPECT_EQ(boxes.Messages()[1].title, "Paznja");
    EXPECT_EQ(boxes.Messages()[1].text, "Neuspesan prenos podataka !");
    // The fields keep what they showed, so the dialog never shows values the row did not take.
    EXPECT_EQ(Fields(d), fields);
    EXPECT_EQ(Row(), before);
    EXPECT_EQ(master.SessionsSettled(0), 0);
    d.hide();
}

TEST_F(Sinhro, TheClosingSaveAfterATransfer) {
    struct Case {
        const char* name;
        bool complete;
        const char* shown;
    } cases[] = {
        {"complete row", true, ""},
        {"incomplete row", false, "Paznja|Konfiguracioni podaci nisu kompletni !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from postavka");
        // A fresh SysPos per case, so the incomplete case cannot see names left by the complete
        // one.
        SysPos = vido::TType::New();
        SysPos->SetNoIVar("Marker", 7);
        vt::MasterDb master("0.000");  // its own client code is 999
        ASSERT_EQ(master.Error(), "");
        master.PointSysPos();
        StoredRow(master, "123", "015", "0.000", c.complete);
        TPostavka d;
        Show(d);
        Click(d);
        // The transfer writes the master's client code 999, but the client field still holds 123.
        EXPECT_EQ(Scalar("select kli_sifra from postavka"), "999");  // briefly the master's
        boxes.Clear();
        // Closing saves the dialog's fields, so 123 goes back into the row.
        d.close();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(d.Ok, c.complete);
        // The row is written in both cases; only the complete one sets Ok and fills SysPos.
        EXPECT_EQ(Scalar("select kli_sifra || '|' || trim(kli_naziv) || '|' || obj_sifra || '|' "
                         "|| trim(obj_maska) || '|' || kli_obveznik from postavka"),
                  "123|Glavna Kasa Đurđević d.o.o.|001|M12301|true");
        if (c.complete) {
            EXPECT_EQ(rt::AllTrim(SysPos->Get("Kli_Naziv").Text()), "Glavna Kasa Đurđević d.o.o.");
            EXPECT_EQ(SysPos->Get("Kli_Sifra").Text(), "123");
        } else {
            EXPECT_EQ(SysPos->Get("Marker").Int(), 7);
            EXPECT_TRUE(SysPos->Get("Kli_Naziv").IsNil());
        }
    }
}

TEST_F(Sinhro, TheStoredPasswordGoesOnlyToItsOwnServer) {
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    StoredRow(master, "123", "015", "2.000");
    CleartextServer fake;
    vido::Settings().SetValue(vido::Settings::kMasterPort, fake.Port());
    // With "prefer" the library may go on without encryption after the fake answers "N".
    vido::Settings().SetValue(vido::Settings::kMasterSslMode, "prefer");
    {
        TPostavka d;
        Show(d);
        EXPECT_EQ(d.EdtMbPass->text(), "");  // never filled from the row
        Retype(d.EdtMbHost, "localhost");    // the stored host is 127.0.0.1
        Click(d);
        // A changed host needs a typed password, and this check comes before any connection.
        EXPECT_EQ(Shown(), "Paznja|Za ovaj master server lozinku morate uneti !");
        EXPECT_EQ(fake.StartUps(), 0);
        // A typed password goes where it was typed for (unless the library refuses to send
        // any in clear), the stored one never.
        boxes.Clear();
        Retype(d.EdtMbPass, "otkucana");
        Click(d);
        EXPECT_EQ(Shown(), "Paznja|Master server nije u funkciji !");
        EXPECT_EQ(fake.StartUps(), 1);
        // The loop may run zero times, since the library may refuse to send a password in clear.
        for (const std::string& p : fake.Passwords()) EXPECT_EQ(p, "otkucana");
        // Closed with the new host and an empty field: no stored password for that host.
        Retype(d.EdtMbPass, "");
        boxes.Clear();
        d.close();
    }
    EXPECT_EQ(Scalar("select trim(master_host) || '|' || coalesce(trim(master_pass), '') from "
                     "postavka"),
              "localhost|");
    // The stored password must never have reached the fake server.
    for (const std::string& p : fake.Passwords()) EXPECT_NE(p, master.Password());
}

TEST_F(Sinhro, AnEmptyPasswordFieldKeepsTheStoredOne) {
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    StoredRow(master, "123", "015", "2.000");
    {
        TPostavka d;
        Show(d);
        EXPECT_EQ(d.EdtMbPass->text(), "");
        d.close();
    }
    // With the host unchanged, an empty field saves the stored password again.
    EXPECT_EQ(Scalar("select trim(master_pass) from postavka"), master.Password());
}

TEST_F(Sinhro, MasterConnectionsTakeTheSslModeOfTheSettings) {
    vt::MasterDb master("2.000");  // also the settings file of the test
    ASSERT_EQ(master.Error(), "");
    struct Case {
        int libVersion;
        const char* sslmode;  // nullptr: not set
        std::string options;
    };
    // sslmode comes from the settings, or is 'prefer' when unset; require_auth='!password' is
    // added for 160000 and 170002 but not for 150007.
    for (const Case& c :
         std::vector<Case>{{150007, nullptr, " sslmode='prefer'"},
                           {150007, "verify-full", " sslmode='verify-full'"},
                           {160000, nullptr, " sslmode='prefer' require_auth='!password'"},
                           {170002, "require", " sslmode='require' require_auth='!password'"}}) {
        vido::Settings().SetValue(vido::Settings::kMasterSslMode,
                                  c.sslmode ? QVariant(c.sslmode) : QVariant());
        EXPECT_EQ(vido::MasterConnOptions(c.libVersion), c.options) << c.libVersion;
    }
    // A master that cannot encrypt gets no start-up at all where encryption is required.
    master.PointSysPos();
    StoredRow(master, "123", "015", "2.000");
    CleartextServer fake;
    vido::Settings().SetValue(vido::Settings::kMasterPort, fake.Port());
    vido::Settings().SetValue(vido::Settings::kMasterSslMode, "require");
    TPostavka d;
    Show(d);
    Retype(d.EdtMbHost, "localhost");
    Retype(d.EdtMbPass, "otkucana");
    Click(d);
    EXPECT_EQ(Shown(), "Paznja|Master server nije u funkciji !");
    EXPECT_EQ(fake.StartUps(), 0);
    EXPECT_TRUE(fake.Passwords().empty());
    d.hide();
    // The SSL mode is reset so that later tests see it unset.
    vido::Settings().SetValue(vido::Settings::kMasterSslMode, QVariant());
}

}  // namespace
