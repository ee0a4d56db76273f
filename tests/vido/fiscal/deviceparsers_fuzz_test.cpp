// The parsers of what device programs and services write, fed mutated files: under the
// sanitizers none may overflow, convert a number out of range or read out of bounds, and
// what they give back stays within the ranges the program keeps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vido/fiscal/comtrade/deviceartikli.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/hcp/hcpcodecs.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbestxml.h"
#include "vido/fiscal/link/linkprotocol.h"
#include "vido/fiscal/posnet/posnetframe.h"
#include "vido/fiscal/xmlscan.h"

namespace {

// Each parser test below feeds this many mutated files; each builds its Mutator from its own fixed
// seed, so a failing file comes back the same on every run.
constexpr int kRounds = 4000;

// Pieces a hostile file is made of.
const std::vector<std::string> kTokens = {"1e300",
                                          "-1e300",
                                          "inf",
                                          "nan",
                                          "-",
                                          "99999999999999999999",
                                          "0x7f",
                                          "<",
                                          ">",
                                          "/>",
                                          "</",
                                          "\"",
                                          "'",
                                          "=",
                                          "&",
                                          "&amp;",
                                          "&#0;",
                                          std::string(1, '\0'),
                                          ";",
                                          "\r\n",
                                          "<!--",
                                          "-->",
                                          "<![CDATA[",
                                          "]]>",
                                          "<?xml version=\"1.0\" encoding=\"ibm852\"?>",
                                          "<!DOCTYPE A [",
                                          "]>",
                                          "<ArtikliRead>",
                                          "</ArtikliRead>",
                                          "<ROOT>",
                                          "</ROOT>",
                                          " NUMBER=\"",
                                          " Price=\"",
                                          "\xC5",
                                          "\xFF\xFE"};

// Edits a seed file with 1 to 4 random changes per call. It draws from an mt19937 seeded at
// construction, so each test gets the same series of files every time.
class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}
    // Takes the text by value and returns the edited copy, so each round starts again from the
    // caller's unchanged seed.
    std::string Mutate(std::string text) {
        // Pick(4) gives 0..3, so a file gets 1 to 4 edits.
        const int steps = 1 + Pick(4);
        for (int i = 0; i < steps; ++i) {
            // The position runs from 0 through size inclusive, so an insert can also append at the
            // end. On empty text the position is 0.
            const std::size_t at = text.empty() ? 0 : std::size_t(Pick(int(text.size()) + 1));
            // There are five kinds of edit: insert a hostile token, overwrite a byte, erase up to
            // 7 bytes, duplicate a slice of the text, or insert a run of one random byte.
            switch (Pick(5)) {
                case 0: text.insert(at, kTokens[std::size_t(Pick(int(kTokens.size())))]); break;
                case 1:
                    // Overwriting needs an existing byte. A position equal to size would be past
                    // the end, so that edit is dropped.
                    if (at < text.size()) text[at] = char(Pick(256));
                    break;
                // A position is at most size, so erase does not throw. The count of 0..7 is cut
                // short at the end of the text.
                case 2: text.erase(at, std::size_t(Pick(8))); break;
                case 3: {
                    // Copies up to 39 bytes from anywhere in the text. substr clamps the length,
                    // and from never exceeds size.
                    const std::size_t from = std::size_t(Pick(int(text.size()) + 1));
                    text.insert(at, text.substr(from, std::size_t(Pick(40))));
                    break;
                }
                // Inserts a run of 0 to 5 copies of one byte; a run of 0 leaves the text
                // unchanged.
                default: text.insert(at, std::string(std::size_t(Pick(6)), char(Pick(256))));
            }
        }
        return text;
    }
    // Returns 0..n-1 by modulo, and 0 when n is 0 or less. For example, a draw of 12 with n = 5
    // gives 2. It is public because the XmlScan test uses it to size its pieces.
    int Pick(int n) { return n <= 0 ? 0 : int(rng_() % unsigned(n)); }

private:
    std::mt19937 rng_;
};

// The seed already holds a price and an article number of 1e300. Whatever the mutations make of
// them, any row ListRow keeps must have its number and price within the device's ranges, for
// payers and non-payers alike.
TEST(DeviceParsersFuzz, ComTradeArticleList) {
    const std::string seed =
        "<?xml version=\"1.0\" standalone='no'?>\r\n<R><ArtikliRead>\r\n"
        "<Plu Des=\"Mleko\" Vat=\"3\" Price=\"120.00\">3</Plu>\r\n"
        "<Plu Des=\"Jaja\" Vat=\"5\" Price=\"1e300\">1e300</Plu>\r\n</ArtikliRead></R>\r\n";
    Mutator m(1);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = m.Mutate(seed);
        // A list the reader refuses outright counts as an empty one.
        for (const auto& a : vido::comtrade::ReadDeviceArticles(text).value_or(
                 std::vector<vido::comtrade::DeviceArticle>{})) {
            for (bool payer : {true, false}) {
                const auto row = vido::comtrade::ListRow(a, payer);
                // A refused row is skipped: only the rows given back are held to the ranges.
                if (!row) continue;
                EXPECT_GE(row->sifra, 0);
                EXPECT_LE(row->sifra, vido::kMaxDevicePlu);
                EXPECT_GE(row->cena, 0);
                EXPECT_LE(row->cena, vido::kMaxDevicePrice);
            }
        }
    }
}

// Most results are discarded. Here the check is that the sanitizers see no overflow or
// out-of-bounds read, plus the range checks on listed articles.
TEST(DeviceParsersFuzz, LinkAnswersAndArticleList) {
    const std::string seed =
        "A;T;12;0;MLEKO;2;120.50\r\nA;T;1e300;0;X;99;-1\r\nB;F;Nema papira;Ubacite papir\r\n"
        "0;T;20240301;10:15:00;";
    Mutator m(2);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = m.Mutate(seed);
        const vido::link::Answer answer(text);
        // Goes up to Count()+1, so the loop also asks for fields past the last one.
        for (std::size_t f = 0; f <= answer.Count() + 1; ++f) {
            (void)vido::link::Leading(answer.Field(f));
            (void)vido::link::FromYmd(answer.Field(f));
        }
        (void)answer.Done();
        // Only the lower bound of tarifa is checked here.
        for (const auto& a : vido::link::ArticleList(text).articles) {
            EXPECT_GE(a.sifra, 0);
            EXPECT_LE(a.sifra, vido::kMaxDevicePlu);
            EXPECT_GE(a.tarifa, 0);
            EXPECT_LE(a.cena, vido::kMaxDevicePrice);
        }
    }
}

// Nothing is compared: the run passes when parsing, judging and attribute reads of mutated replies
// raise no sanitizer fault.
TEST(DeviceParsersFuzz, ServiceReplies) {
    const std::string seed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A><ROOT><R NUMBER=\"0\" DESCRIPTION=\"\"/>"
        "</ROOT><STANJE_KASE VREME=\"2024-03-01 10:15:00\" MEDJUZBIR=\"1e300\"/>"
        "<ARTICAL><X PLU=\"99999999999999999999\" PRC=\"-1\"/></ARTICAL></A>";
    Mutator m(3);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = m.Mutate(seed);
        const auto reply = vido::hcpbest::ParseReply(text);
        (void)vido::hcpbest::Judge(reply);
        for (const auto& row : vido::hcpbest::ReadTagAttr(reply, "STANJE_KASE", {"VREME"}))
            (void)vido::hcpbest::ClockOf(row.front());
        (void)vido::hcpbest::ReadTagAttr2(reply, "ARTICAL", {"PLU", "PRC"});
        (void)vido::hcpbest::LeadingNumber(text);
    }
}

// The framed family's replies (the Galeb printers and DP 25): article records and counts
// are taken only within the ranges an article has, as the drivers take them.
TEST(DeviceParsersFuzz, FramedReplies) {
    const std::string seed = "P,99999999999999999999,A,1e300,-5,MLEKO 1L;12,3,nan;01-03-24";
    Mutator m(5);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = m.Mutate(seed);
        // Each layout string starts from a fresh copy of the same mutated text.
        for (const char* types : {"LNCNNC", "NNN", "NNNNNNNNNN", "DCT"}) {
            std::string data = text;
            const rt::Array fields = vido::framed::Extract(data, types);
            for (const rt::Value& f : fields) {
                (void)f.Int();
                // A value is given back only when the field is whole and within the range, and
                // then it must not exceed the largest article number.
                if (const auto plu = vido::WholeWithin(f.Double(), 0, vido::kMaxDevicePlu)) {
                    EXPECT_LE(*plu, vido::kMaxDevicePlu);
                }
            }
        }
        (void)vido::framed::DeviceDate(text);
        (void)vido::PlainNumber(text);
    }
}

// The HCP printers' binary replies and the number texts of their commands.
TEST(DeviceParsersFuzz, HcpReplies) {
    // The binary head is given with an explicit length of 10, so the constructor copies exactly
    // those bytes.
    const std::string seed = std::string("\x01\x02\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10) +
                             "FFFFFFFFFFFFFFFFFFFFFF 0101010101";
    const std::vector<vido::hcp::Field> layout = {
        {4, "N", 2}, {8, "N", 0}, {6, "D", 0}, {3, "C", 0}, {12, "N", 3}};
    Mutator m(6);
    // A fixed day keeps date decoding the same on every run.
    const rt::Date today = rt::Date::FromYmd(2024, 3, 1);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = m.Mutate(seed);
        (void)vido::hcp::Extract(text, layout, today);
        (void)vido::hcp::ByteToNum(text.substr(0, 8));
        (void)vido::hcp::ByteToDat(text.substr(0, 6), today);
        // Whatever the text, both conversions may give back -1 but nothing lower.
        EXPECT_GE(vido::hcp::HexToDec(text), -1);
        EXPECT_GE(vido::hcp::BinToDec(text), -1);
    }
}

// PosNet's escape-framed replies.
TEST(DeviceParsersFuzz, PosNetReplies) {
    const std::string seed = "\x02#e\tde99999999999999999999\t1e300\tnan\t-5\t#FF\x03";
    Mutator m(7);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = m.Mutate(seed);
        (void)vido::posnet::FrameLength(text);
        (void)vido::posnet::ChecksumOk(text);
        (void)vido::posnet::FrameCommand(text);
        // Each unpacked field is read as an integer and range-checked; a refusal is a valid
        // result.
        for (const rt::Value& f : vido::posnet::MsgUnPack(text)) {
            (void)f.Int();
            (void)vido::WholeWithin(f.Double(), -99'999, 99'999);
        }
    }
}

// However a text arrives, the scan ends where the whole text's scan does.
TEST(DeviceParsersFuzz, XmlScanInPieces) {
    // The seed hides markup where a naive scan would be fooled: a '>' in an attribute, a tag in a
    // comment, a closing tag in CDATA and an entity in an internal DTD.
    const std::string seed =
        "<?xml version=\"1.0\"?><!DOCTYPE A [<!ENTITY e \"x\">]><A a='>'><!-- <B> -->"
        "<![CDATA[</A>]]><B/><C x=\"1\"></C></A>";
    Mutator m(4);
    for (int i = 0; i < kRounds; ++i) {
        const std::string text = m.Mutate(seed);
        vido::XmlScan whole({4, 3});
        whole.Feed(text);
        vido::XmlScan pieces({4, 3});
        std::size_t n = 0;
        // Feeds growing prefixes of the text, each call getting everything so far. It stops when
        // the text runs out or the scan is whole or refused.
        while (n < text.size() && !pieces.Whole() && !pieces.Refused()) {
            // Each prefix adds 1 to 9 bytes, capped at the text's size. For example, size 50 with
            // n at 45 and a pick of 8 gives min(50, 54) = 50.
            n = std::min(text.size(), n + 1 + std::size_t(m.Pick(9)));
            pieces.Feed(std::string_view(text).substr(0, n));
        }
        // Scanning in pieces must reach the same verdict as scanning the whole text at once.
        EXPECT_EQ(pieces.Whole(), whole.Whole()) << text;
        EXPECT_EQ(pieces.Refused(), whole.Refused()) << text;
    }
}

}  // namespace
