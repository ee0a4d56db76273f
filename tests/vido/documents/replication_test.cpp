// The database's replication functions against a master of the program's own layout: what
// receiving and sending change, that a failure changes nothing, and the links they use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "tests/vido/documents/replication_fixture.h"
#include "vido/shell/masterlink.h"

namespace {

// Adds to the replication fixture: seed data for both databases, and dumps that turn tables into
// short strings for comparison.
class Replication : public ReplicationTest {
public:
    // The master's data: two articles (one with a barcode), a partner, a user.
    void MasterData() {
        // Every row has an explicit stamp, so the tests can check that receiving copies stamps
        // unchanged.
        OnMaster(
            "insert into artikli (sifra, orgsifra, naziv, cena, stamp) values "
            "('000001', '000101', 'MLEKO', 99.5, '2026-03-04 05:06:07'), "
            "('000002', '000102', U&'HLEB \\0160UMADIJA', 50, '2026-03-05 01:02:03'); "
            "insert into artikli_barkod (sifra, barkod, stamp) values "
            "('000001', '8600000000001', '2026-03-04 05:06:07'); "
            "insert into partneri (sifra, naziv, stamp) values ('00001', 'Kupac d.o.o.', "
            "'2026-01-02 03:04:05'); "
            "insert into korisnik (sifra, username, password, stamp) values ('01', 'PERA', 'X', "
            "'2026-02-02 02:02:02'), ('000000', 'ADMIN', 'Y', '2026-02-01 01:01:01')");
    }
    // The register's own, older data the master's replaces.
    void LocalData() {
        // These codes differ from the master's, so the tests can see whether a receive removes
        // them (a full receive) or leaves them (one article).
        Local(
            "insert into artikli (sifra, orgsifra, naziv, stamp) values ('000009', '000109', "
            "'STARI', '2025-01-01 00:00:00'); "
            "insert into artikli_barkod (sifra, barkod) values ('000009', '8600000000009'); "
            "insert into partneri (sifra, naziv, stamp) values ('00009', 'Stari', '2025-01-01'); "
            "insert into korisnik (sifra, username, stamp) values ('09', 'STARI', '2025-01-01')");
    }
    // Cells are joined with "|" and rows with ";"; no rows give an empty string.
    std::string Table(const std::string& select) {
        std::string out;
        for (const auto& row : Rows(select)) {
            std::string line;
            for (const auto& cell : row) line += (line.empty() ? "" : "|") + cell;
            out += (out.empty() ? "" : ";") + line;
        }
        return out;
    }
    // Articles format their stamp explicitly, while Partners and Users print it in the session's
    // default format, so their expected strings have a different shape.
    std::string Articles() {
        return Table(
            "select sifra, trim(orgsifra), trim(naziv), cena, to_char(stamp, "
            "'YYYY-MM-DD HH24:MI:SS') from artikli order by sifra");
    }
    std::string Barcodes() {
        return Table("select sifra, trim(barkod), status from artikli_barkod order by barkod");
    }
    std::string Partners() {
        return Table("select sifra, trim(naziv), stamp from partneri order by sifra");
    }
    std::string Users() {
        return Table("select trim(sifra), trim(username), stamp from korisnik order by sifra");
    }
    std::string Unsent() {
        return Table("select dokid, repl_stt from " + Year() + ".replikacija order by dokid");
    }
    // Document headers as dokid:iznos, then "/", then lines as dokid.dokstav=sifra x kol.
    std::string MasterDocs() {
        return master.Scalar(
                   "select coalesce(string_agg(dokid || ':' || iznos, ',' order by "
                   "dokid), '') from " +
                   Year() + ".vido_dok") +
               " / " +
               master.Scalar(
                   "select coalesce(string_agg(dokid || '.' || dokstav || '=' || sifra "
                   "|| 'x' || kol, ',' order by dokid, dokstav), '') from " +
                   Year() + ".vido_stav");
    }
};

TEST_F(Replication, ReceivingReplacesTheLocalRowsAndKeepsTheMastersStamps) {
    MasterData();
    LocalData();
    struct Case {
        const char* statement;
        std::string (Replication::*table)();
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"select repl_recv_artikala('');", &Replication::Articles,
         "000001|000101|MLEKO|99.50|2026-03-04 05:06:07;"
         "000002|000102|HLEB ŠUMADIJA|50.00|2026-03-05 01:02:03"},
        {"select repl_recv_partnera();", &Replication::Partners,
         "00001|Kupac d.o.o.|02/01/2026 03:04:05"},
        {"select repl_recv_korisnika();", &Replication::Users,
         "000000|ADMIN|01/02/2026 01:01:01;01|PERA|02/02/2026 02:02:02"},
    };
    for (const Case& c : cases) {
        // PGEXEC returns false when the function raises an error.
        EXPECT_TRUE(relata::PGEXEC(nullptr, c.statement)) << c.statement;
        // Calls the dump that belongs to this case through a member-function pointer.
        EXPECT_EQ((this->*c.table)(), c.expected) << c.statement;
    }
    // Barcodes are replaced along with the articles: the local barcode is gone and only the
    // master's is left.
    EXPECT_EQ(Barcodes(), "000001|8600000000001|t");
    // No dblink connection is left open on the session after the receive.
    EXPECT_EQ(Links(), "");
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(Replication, OneArticleByItsId) {
    MasterData();
    LocalData();
    OnMaster("update artikli set cena = 120 where sifra = '000001'");
    // With an id, only that article and its barcode are received; the local article 000009 and its
    // barcode stay.
    ASSERT_TRUE(relata::PGEXEC(nullptr, "select repl_recv_artikala('000001');"));
    EXPECT_EQ(Articles(),
              "000001|000101|MLEKO|120.00|2026-03-04 05:06:07;"
              "000009|000109|STARI|0.00|2025-01-01 00:00:00");
    EXPECT_EQ(Barcodes(), "000001|8600000000001|t;000009|8600000000009|t");
}

TEST_F(Replication, SendingCopiesTheUnsentDocumentsAndMarksThemSent) {
    Document("000001", {{"000001", "1"}});
    MarkSent("000001", "2026-01-01 10:00:00");
    Document("000002", {{"000001", "2.5"}, {"000002", "1"}});
    Document("000003", {{"000002", "3"}});
    // 000001 was marked sent by hand, so only 000002 and 000003 are waiting.
    EXPECT_EQ(Unsent(), "002255000001|t;002255000002|f;002255000003|f");

    // The document that was already sent is not copied; only the two unsent documents and their
    // lines reach the master.
    ASSERT_TRUE(relata::PGEXEC(nullptr, "select repl_send_racuna('');"));
    EXPECT_EQ(
        MasterDocs(),
        "002255000002:10.00,002255000003:10.00 / "
        "002255000002.1=000001x2.500,002255000002.2=000002x1.000,002255000003.1=000002x3.000");
    EXPECT_EQ(Unsent(), "002255000001|t;002255000002|t;002255000003|t");
    // Marked with the time of sending, whole seconds; the master keeps no rows to send on.
    EXPECT_EQ(Scalar("select count(*) from " + Year() +
                     ".replikacija where repl_stamp > now() - interval '1 minute' and "
                     "repl_stamp = date_trunc('second', repl_stamp)"),
              "2");
    EXPECT_EQ(master.Scalar("select count(*) from " + Year() + ".replikacija"), "0");

    // A changed document goes again and replaces the master's copy.
    Exec("update " + Year() + ".vido_dok set iznos = 12 where broj = '000003'");
    // Changing a sent document's header clears its sent flag, so the next send includes it again.
    EXPECT_EQ(Unsent(), "002255000001|t;002255000002|t;002255000003|f");
    ASSERT_TRUE(relata::PGEXEC(nullptr, "select repl_send_racuna('');"));
    // The master's copy of 000003 takes the new amount, and its line is not duplicated.
    EXPECT_EQ(
        MasterDocs(),
        "002255000002:10.00,002255000003:12.00 / "
        "002255000002.1=000001x2.500,002255000002.2=000002x1.000,002255000003.1=000002x3.000");
    EXPECT_EQ(Links(), "");
}

TEST_F(Replication, AFailureRaisesAndChangesNothing) {
    MasterData();
    LocalData();
    Document("000001", {{"000001", "1"}});
    // A snapshot taken before the cases; each failure must leave these tables unchanged.
    const std::string articles = Articles(), partners = Partners(), users = Users();
    struct Case {
        const char* why;
        std::string setup;  // on the register's session
        std::string onMaster;
        const char* statement;
        const char* message;  // part of the error shown
    };
    // Saved so the working port can be set again after the case that breaks it.
    const std::string port = std::to_string(master.Port());
    const std::vector<Case> cases = {
        {"master unreachable", "set vido.master_port = '1';", "", "select repl_recv_artikala('');",
         "Veza sa master serverom nije uspostavljena"},
        {"wrong password", "", "alter role " + master.Role() + " password 'drugo'",
         "select repl_recv_korisnika();", "Veza sa master serverom nije uspostavljena"},
        {"barcodes missing on the master", "", "alter table artikli_barkod rename to ab_x",
         "select repl_recv_artikala('');", "artikli_barkod"},
        {"partners missing on the master", "", "alter table partneri rename to partneri_x",
         "select repl_recv_partnera();", "partneri"},
        {"no users on the master", "", "delete from korisnik", "select repl_recv_korisnika();",
         "lokalna tabela korisnika nije promenjena"},
        {"no administrator on the master", "", "delete from korisnik where sifra = '000000'",
         "select repl_recv_korisnika();", "lokalna tabela korisnika nije promenjena"},
        {"documents missing on the master", "",
         "alter table " + Year() + ".vido_stav rename to vido_stav_x",
         "select repl_send_racuna('');", "vido_stav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.setup.empty()) {
            ASSERT_TRUE(relata::PGEXEC(nullptr, c.setup));
        }
        if (!c.onMaster.empty()) OnMaster(c.onMaster);
        // Cleared so that exactly one message can be required from this case alone.
        boxes.Clear();
        EXPECT_FALSE(relata::PGEXEC(nullptr, c.statement));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_NE(boxes.Messages()[0].text.find(c.message), std::string::npos)
            << boxes.Messages()[0].text;
        // The message must never contain the master's password.
        EXPECT_EQ(boxes.Messages()[0].text.find(master.Password()), std::string::npos);
        EXPECT_EQ(Articles(), articles);
        // The local barcode is still there, so a failed receive deleted nothing.
        EXPECT_EQ(Barcodes(), "000009|8600000000009|t");
        EXPECT_EQ(Partners(), partners);
        EXPECT_EQ(Users(), users);
        EXPECT_EQ(Unsent(), "002255000001|f");
        EXPECT_EQ(Links(), "");
        // Put back for the next case.
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set vido.master_port = '" + port + "';"));
        if (c.onMaster.rfind("alter role", 0) == 0)
            OnMaster("alter role " + master.Role() + " password " + Quote(master.Password()));
    }
    // No failed send left a document on the master.
    EXPECT_EQ(master.Scalar("select count(*) from " + Year() + ".vido_dok"), "0");
}

TEST_F(Replication, NoMasterInTheSettingsRow) {
    Exec("update postavka set master_host = ''");
    // An empty master host is reported as one message before any connection is tried.
    EXPECT_FALSE(relata::PGEXEC(nullptr, "select repl_recv_partnera();"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("Master server nije zadat u postavci."),
              std::string::npos);
}

TEST_F(Replication, ThePersistentLinkServesAndStaysOpen) {
    MasterData();
    Document("000001", {{"000001", "1"}});
    ASSERT_TRUE(vido::MasterLinkOpen());
    // The settings row's own way would fail now: only the link can reach the master.
    ASSERT_TRUE(relata::PGEXEC(nullptr, "set vido.master_port = '1';"));
    EXPECT_TRUE(relata::PGEXEC(nullptr, "select repl_recv_korisnika();"));
    EXPECT_TRUE(relata::PGEXEC(nullptr, "select repl_send_racuna('');"));
    EXPECT_EQ(Users(), "000000|ADMIN|01/02/2026 01:01:01;01|PERA|02/02/2026 02:02:02");
    EXPECT_EQ(Unsent(), "002255000001|t");
    // The link stays open across the calls under its own name until MasterLinkClose ends it.
    EXPECT_EQ(Links(), "mpersist");
    EXPECT_TRUE(boxes.Messages().empty());
    vido::MasterLinkClose();
    EXPECT_EQ(Links(), "");
}

TEST_F(Replication, OnlyTheRegistersOwnDocumentsAreSent) {
    // A document of another register's kid that reached the local tables, and the master's
    // own row of that document.
    Document("000001", {{"000001", "1"}});
    // Same document number under kid "009": a document of another register stored locally, also
    // with its own row on the master.
    Document("000001", {{"000002", "7"}}, "009");
    OnMaster("insert into " + Year() +
             ".vido_dok (kid, objekat, vd, broj, tip, iznos) values ('009', '002', '255', "
             "'000001', 'S', 99)");
    ASSERT_TRUE(relata::PGEXEC(nullptr, "select repl_send_racuna('');"));
    EXPECT_EQ(master.Scalar("select string_agg(kid || ':' || dokid || ':' || iznos, ',' order by "
                            "kid) from " +
                            Year() + ".vido_dok"),
              "001:002255000001:10.00,009:002255000001:99.00");
    EXPECT_EQ(
        master.Scalar("select string_agg(kid || ':' || sifra, ',') from " + Year() + ".vido_stav"),
        "001:000001");
    // Only kid 001's document is sent; the other register's document stays unsent and the master's
    // copy keeps amount 99.
    EXPECT_EQ(Table("select kid, repl_stt from " + Year() + ".replikacija order by kid"),
              "001|t;009|f");
    // Asked for by its dokid, the other register's document goes no more than the rest.
    ASSERT_TRUE(relata::PGEXEC(nullptr, "select repl_send_racuna('002255000001');"));
    EXPECT_EQ(master.Scalar("select count(*) from " + Year() + ".vido_dok where iznos = 99"), "1");
}

}  // namespace
