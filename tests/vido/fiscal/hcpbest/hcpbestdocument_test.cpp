// The documents byte for byte with their value formats and escaping, the clock read from
// the state reply, and the error box text made from the three tables.
#include <gtest/gtest.h>

#include <string>

#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbesttables.h"
#include "vido/fiscal/hcpbest/hcpbestxml.h"

namespace {

namespace hb = vido::hcpbest;

// The state query must match to the byte, and its length of 107 is checked too, so a stray or
// missing line end at the close fails even where the text compare would be hard to read.
TEST(HcpBestDocument, StateQueryByteForByte) {
    const std::string expected =
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n"
        "<KOMANDE>\r\n"
        "<DATA CMD='STANJE_KASE'/>\r\n"
        "</KOMANDE>\r\n";
    EXPECT_EQ(hb::StateQuery(), expected);
    EXPECT_EQ(hb::StateQuery().size(), 107u);
}

// The declaration every document begins with, single-quoted and followed by CRLF.
const std::string kHead = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n";

// Amounts are built from para, so M(12050) is 120.50, which the receipt document writes as
// PRC='120.50'.
rt::Money M(long long para) { return rt::Money::FromPara(para); }

TEST(HcpBestDocument, EveryDocumentByteForByte) {
    struct Case {
        const char* name;
        std::string got, expected;
    };
    // The article documents write PRC as the raw integer given (12050, 29), while receipt and
    // payment documents format money with two decimals. Receipt and payment bodies are
    // tab-indented and end without a CRLF after the closing tag, unlike the others. The
    // description is trimmed ("  Hleb " becomes 'Hleb'), a delete sets every value but PLU to -1
    // with an empty DESC, a zero payment kind is left out (cash 0 is not sent in "cheque and
    // card"), and periodic dates are ddmmyy.
    const Case cases[] = {
        {"new article", hb::ArticleDocument(7, "Mleko 1l", 2, 12050, 'N'),
         kHead + "<ARTICAL>\r\n<DATA PLU='7' DESC='Mleko 1l' VAT='2' BCR='-1' PRC='12050' DEP='0' "
                 "MES='0' AMN='0' CMD='N'/>\r\n</ARTICAL>\r\n"},
        {"price change", hb::ArticleDocument(12, "  Hleb ", 3, 29, 'P'),
         kHead +
             "<ARTICAL>\r\n<DATA PLU='12' DESC='Hleb' VAT='3' BCR='-1' PRC='29' DEP='0' MES='0' "
             "AMN='0' CMD='P'/>\r\n</ARTICAL>\r\n"},
        {"test article", hb::TestArticleDocument(3),
         kHead + "<ARTICAL>\r\n<DATA PLU='32000' DESC='*** TEST ARTIKAL ***' VAT='3' BCR='-1' "
                 "PRC='100' DEP='0' MES='0' AMN='0' CMD='N'/>\r\n</ARTICAL>\r\n"},
        {"delete", hb::DeleteArticleDocument(5),
         kHead + "<ARTICAL>\r\n<DATA PLU='5' DESC='' VAT='-1' BCR='-1' PRC='-1' DEP='-1' MES='-1' "
                 "AMN='-1' CMD='D'/>\r\n</ARTICAL>\r\n"},
        {"receipt", hb::ReceiptDocument({{1, M(12050), 2}, {2, M(45), 0.25}}),
         kHead + "<RACUN>\r\n\t<DATA BCR='1' PRC='120.50' AMN='2.000'/>\r\n\t<DATA BCR='2' "
                 "PRC='0.45' AMN='0.250'/>\r\n</RACUN>"},
        {"cash payment", hb::PaymentDocument(M(100000), M(0), M(0)),
         kHead + "<RACUN>\r\n\t<DATA PAY='G' AMN='1000.00'/>\r\n</RACUN>"},
        {"cheque and card", hb::PaymentDocument(M(0), M(50000), M(48730)),
         kHead + "<RACUN>\r\n\t<DATA PAY='C' AMN='500.00'/>\r\n\t<DATA PAY='K' "
                 "AMN='487.30'/>\r\n</RACUN>"},
        {"cash closing", hb::CashClosingDocument(M(98730)),
         kHead + "<RACUN>\r\n<DATA PAY='G' AMN='987.30'/>\r\n</RACUN>\r\n"},
        {"periodic",
         hb::PeriodicDocument(rt::Date::FromYmd(2025, 2, 1), rt::Date::FromYmd(2025, 2, 28)),
         kHead + "<KOMANDE>\r\n<DATA CMD='PERIODICNI_IZVESTAJ' FROM='010225' TO='280225'/>\r\n"
                 "</KOMANDE>\r\n"},
        {"command", hb::CommandDocument("ARTIKLI"),
         kHead + "<KOMANDE>\r\n<DATA CMD='ARTIKLI'/>\r\n</KOMANDE>\r\n"},
    };
    // Each expected document must also pass the well-formedness check, so a byte change that still
    // compares equal to a malformed expectation cannot slip through.
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.name;
        EXPECT_TRUE(hb::IsWellFormed(c.got)) << c.name;
    }
}

// Quoted escapes the five XML specials, drops tab and other control bytes, trims outer blanks and
// keeps non-ASCII text. Read back, "X' CMD='D" stays whole inside DESC and CMD is still 'N', so a
// name cannot add its own attributes.
TEST(HcpBestDocument, ValuesAreEscapedAndReadBackTheSame) {
    struct Case {
        std::string name, quoted, readBack;
    };
    const Case cases[] = {
        {"Plain", "'Plain'", "Plain"},
        {"X' CMD='D", "'X&apos; CMD=&apos;D'", "X' CMD='D"},
        {"A<B>&\"C\"", "'A&lt;B&gt;&amp;&quot;C&quot;'", "A<B>&\"C\""},
        {"Tab\there\x01", "'Tabhere'", "Tabhere"},
        {"Šećer", "'Šećer'", "Šećer"},
        {"  blanks  ", "'blanks'", "blanks"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hb::Quoted(c.name), c.quoted) << c.name;
        const std::string doc = hb::ArticleDocument(1, c.name, 2, 100, 'N');
        ASSERT_TRUE(hb::IsWellFormed(doc)) << c.name;
        // The wrapper's DATA is the only child of the root: read it as a row of one.
        const std::string reply = "<R>" + doc.substr(doc.find("<ARTICAL>")) + "</R>";
        // ReadTagAttr2 reads the children of every ARTICAL under the root, here its single DATA,
        // giving one row of DESC and CMD.
        auto rows = hb::ReadTagAttr2(reply, "ARTICAL", {"DESC", "CMD"});
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0], (hb::XmlRow{c.readBack, "N"})) << c.name;
    }
}

// Thousandths rounds to three places and keeps the sign (1.2345 becomes 1.235), and Ddmmyy writes
// a two-digit year (2000 becomes 00).
TEST(HcpBestDocument, Formats) {
    EXPECT_EQ(hb::Thousandths(2), "2.000");
    EXPECT_EQ(hb::Thousandths(0.25), "0.250");
    EXPECT_EQ(hb::Thousandths(1.2345), "1.235");
    EXPECT_EQ(hb::Thousandths(-1.5), "-1.500");
    EXPECT_EQ(hb::Ddmmyy(rt::Date::FromYmd(2025, 1, 31)), "310125");
    EXPECT_EQ(hb::Ddmmyy(rt::Date::FromYmd(2000, 12, 5)), "051200");
}

// Date and time may be split by a blank or a T, and a fraction of a second is dropped. A date
// alone gives an empty time. An impossible month, another field order or no date at all gives an
// empty Date and an empty time.
TEST(HcpBestDocument, ClockOfTheStateReply) {
    struct Case {
        std::string value;
        rt::Date date;
        std::string time;
    };
    const Case cases[] = {
        {"2024-03-05 14:22:10", rt::Date::FromYmd(2024, 3, 5), "14:22:10"},
        {"2024-03-05T14:22:10", rt::Date::FromYmd(2024, 3, 5), "14:22:10"},
        {"2024-12-31 23:59:59.123", rt::Date::FromYmd(2024, 12, 31), "23:59:59"},
        {"2024-03-05", rt::Date::FromYmd(2024, 3, 5), ""},
        {"", rt::Date(), ""},
        {"2024-13-05 14:22:10", rt::Date(), ""},
        {"05.03.2024 14:22:10", rt::Date(), ""},
        {"garbage", rt::Date(), ""},
    };
    for (const Case& c : cases) {
        auto [date, time] = hb::ClockOf(c.value);
        EXPECT_EQ(date, c.date) << c.value;
        EXPECT_EQ(time, c.time) << c.value;
    }
    // The parsed date prints as dd.mm.yyyy.
    EXPECT_EQ(hb::ClockOf("2024-03-05 14:22:10").first.ToString(), "05.03.2024");
}

// Each line shows its code in brackets and that code's text: Kod from the transport table, Net
// from the socket table, Fpp from the device table. A code no table holds keeps its brackets with
// nothing after them (Fpp 5, Net 11001).
TEST(HcpBestTables, SizesAndTheErrorBox) {
    const auto transport = hb::TransportErrors();
    const auto device = hb::DeviceErrors();
    const auto socket = hb::SocketErrors();
    EXPECT_EQ(transport.size(), 8u);
    EXPECT_EQ(device.size(), 60u);
    EXPECT_EQ(socket.size(), 51u);
    struct Case {
        int error, errSub, errFp;
        std::string text;
    };
    const Case cases[] = {
        {14, 10061, 0,
         "Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija odbijena\r\nFpp:[0] "},
        {40, 0, 34, "Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[34] Mora se zatvoriti fiskalni račun."},
        {40, 0, 5, "Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[5] "},  // unknown code shows itself
        {30, 11001, 0, "Kod:[30] Socket greška\r\nNet:[11001] \r\nFpp:[0] "},
        {30, 10060, 0, "Kod:[30] Socket greška\r\nNet:[10060] Istek vremena konekcije\r\nFpp:[0] "},
        {22, 10038, 0,
         "Kod:[22] Port se ne može zatvoriti\r\nNet:[10038] Socket operacija na NonSocket-u\r\n"
         "Fpp:[0] "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hb::ErrorBoxText(c.error, c.errSub, c.errFp, transport, socket, device), c.text)
            << c.error << "/" << c.errSub << "/" << c.errFp;
}

}  // namespace
