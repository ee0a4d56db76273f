// The label scale's article file: the records byte for byte, and Vaga from the question
// through the database, the file and a test loader to the closing message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/support/messagerecorder.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/sale/scalefile.h"
#include "vido/shell/settings.h"

namespace {

using rt::Value;

TEST(ScaleRecord, EveryFieldOfTheLayout) {
    // 123.45 becomes 12345 hundredths, written as the six digits "012345" at offset 11. The code
    // "2012345" sits at offset 21 and the name at offset 33, padded with blanks to 250 characters.
    auto record = vido::ScaleRecord("2012345", Value("ABC"), Value(123.45), 1250);
    ASSERT_TRUE(record);
    const std::string expected =
        "00"
        "12345"
        "00"
        "00"
        "012345"
        "000"
        "0"
        "2012345"
        "00000"
        "ABC" +
        std::string(247, ' ') + "\r\n";
    EXPECT_EQ(*record, expected);
    // 283 bytes of fields followed by CR LF.
    EXPECT_EQ(record->size(), 285u);
}

TEST(ScaleRecord, NamesAreConvertedAndCutByCharacters) {
    // Code page 1250 is passed in. A price of 1.5 becomes the field "000150".
    auto record = vido::ScaleRecord("2000001", Value("ČOKOLADA šećer Đ"), Value(1.5), 1250);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), 285u);
    EXPECT_EQ(record->substr(11, 6), "000150");
    EXPECT_EQ(record->substr(33, 16),
              "\xC8OKOLADA \x9A"
              "e\xE6"
              "er \xD0");
    // 300 two-byte UTF-8 characters. The cut is made by characters, so the field holds 250
    // converted bytes and not the 125 characters that 250 UTF-8 bytes would give.
    const std::string longName = rt::Replicate("Ž", 300);
    record = vido::ScaleRecord("2000001", Value(longName), Value(0), 1250);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), 285u);
    EXPECT_EQ(record->substr(33, 250), std::string(250, '\x8E'));
    // A price of zero is still written; only a missing or out-of-range price skips the code, as
    // the next test shows.
    EXPECT_EQ(record->substr(11, 6), "000000");
    // A character the page lacks keeps its place.
    record = vido::ScaleRecord("2000001", Value("Ж€"), Value(1), 1250);
    ASSERT_TRUE(record);
    // Each of the two characters takes exactly one byte, so the second one lands at offset 34
    // whether or not the first exists in the page.
    EXPECT_EQ(record->substr(33, 2), "?\x80");
}

// Each control byte becomes a single blank. The name keeps its length and the record keeps its 285
// bytes, so a CR LF inside a name cannot start a new record in the file.
TEST(ScaleRecord, ControlCharactersInANameBecomeBlanks) {
    struct Case {
        std::string name;
        std::string shown;  // the name's first bytes in the record
    };
    const std::vector<Case> cases = {
        {"MLEKO\r\n2000002", "MLEKO  2000002"},
        {"HLEB\tBELI", "HLEB BELI"},
        {std::string("SIR\0X", 5), "SIR X"},
        {"A\x1b[2JB\x7f", "A [2JB "},
        {"\n", " "},
    };
    for (const Case& c : cases) {
        auto record = vido::ScaleRecord("2000001", Value(c.name), Value(1), 1250);
        ASSERT_TRUE(record) << c.shown;
        EXPECT_EQ(record->size(), 285u) << c.shown;
        EXPECT_EQ(record->substr(33, c.shown.size()), c.shown);
        EXPECT_EQ(record->substr(33 + c.shown.size(), 250 - c.shown.size()),
                  std::string(250 - c.shown.size(), ' '))
            << c.shown;
        // The NUL is included through the explicit length. The first CR, LF, tab or NUL must be
        // the record's own line end at 283.
        EXPECT_EQ(record->find_first_of(std::string("\r\n\t\0", 4)), 283u) << c.shown;
    }
}

TEST(ScaleRecord, CodesThatCannotBeWrittenAreSkipped) {
    struct Case {
        Value name;
        Value price;
        bool written;
        const char* field;
    };
    const Case cases[] = {
        {Value(), Value(), false, ""},
        {Value("A"), Value(), false, ""},
        {Value(), Value(10), false, ""},
        {Value("A"), Value(10000.00), false, ""},
        {Value("A"), Value(-0.01), false, ""},
        {Value("A"), Value(9999.99), true, "999999"},
        {Value("A"), Value(0.005), true, "000001"},  // half away from zero
        {Value("A"), Value(12.344), true, "001234"},
    };
    for (const Case& c : cases) {
        auto record = vido::ScaleRecord("2000001", c.name, c.price, 1250);
        // An empty result means the code was skipped; the price text labels any failing case.
        EXPECT_EQ(bool(record), c.written) << c.price.ToText();
        if (record && c.written) {
            EXPECT_EQ(record->substr(11, 6), c.field);
        }
    }
}

// Each test gets its own settings file in a temporary directory, named through VIDO_SETTINGS, plus
// a shell loader. TearDown unsets the variable so no other test reads this file.
class VagaTest : public vt::SaleTest {
protected:
    void SetUp() override {
        vt::SaleTest::SetUp();
        // The base fixture skips when there is no database, so nothing here is set up in that
        // case.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
        // The variable must be set before any Settings object in the test is built, since each one
        // reads the file named there.
        qputenv("VIDO_SETTINGS", dir.filePath("vido.ini").toUtf8());
        scaleFile = dir.filePath("plst.txt");
        copy = dir.filePath("received.txt");
        // The loader copies the scale file it is told about and exits with the code given.
        const QString loader = dir.filePath("punjenje.sh");
        QFile script(loader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The loader copies its first argument to its second and exits with its third. A failed
        // copy exits with 9 instead, so a copy file proves the loader ran and got the file.
        script.write("#!/bin/sh\ncp \"$1\" \"$2\" || exit 9\nexit \"$3\"\n");
        script.close();
        // Without the owner's execute bit the loader could not be started.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Configure(scaleFile, 0);
        settings().SetValue(vido::Settings::kScaleLoader, loader);
    }
    void TearDown() override {
        qunsetenv("VIDO_SETTINGS");
        vt::SaleTest::TearDown();
    }
    static vido::Settings settings() { return vido::Settings(); }
    // The scale file and the loader's arguments are written together because the arguments carry
    // that path. Pointing the file elsewhere therefore also changes what the loader is told to
    // copy.
    void Configure(const QString& file, int exitCode) {
        vido::Settings s;
        s.SetValue(vido::Settings::kScaleFile, file);
        s.SetValue(vido::Settings::kScaleLoaderArgs,
                   QStringList{file, copy, QString::number(exitCode)});
    }
    // Runs Vaga answering the question (when asked) and every message; the texts shown.
    std::vector<std::string> Run(const std::string& type, const char* answer = "Da") {
        // An open window is reused, so several Runs in one test act on the same window.
        vido::TMain& w = window ? *window : Open();
        vt::MessageRecorder messages;
        vt::ModalScript script;
        script.Press(answer);
        w.Vaga(type);
        std::vector<std::string> out;
        // The question's title and text come first, then the messages in the order they were
        // shown.
        for (const auto& shown : script.Shown())
            out.push_back(shown.title.toStdString() + ": " + shown.text.toStdString());
        for (const auto& shown : messages.Messages())
            out.push_back(shown.title + ": " + shown.text);
        return out;
    }
    static std::string Read(const QString& path) {
        QFile f(path);
        // "(none)" keeps a missing file apart from an empty one.
        if (!f.open(QIODevice::ReadOnly)) return "(none)";
        return f.readAll().toStdString();
    }

    QTemporaryDir dir;
    QString scaleFile, copy;
};

TEST_F(VagaTest, WritesEveryScaleCodeInBarcodeOrderAndRunsTheLoader) {
    // Of the three barcodes added, the written codes include '2000001', whose status is false, and
    // leave out the eight-character code and the one starting with 3.
    Exec(
        "insert into artikli_barkod (barkod,sifra,status) values ('2000001','000006',false);"
        "insert into artikli_barkod (barkod,sifra) values ('20000011','000006'),"
        " ('3000001','000006');");
    EXPECT_EQ(Run("BIZERBA"),
              (std::vector<std::string>{"Paznja !: Sinhronizovati Vagu ?",
                                        "Paznja: Operacija punjenja Vage zavrsena."}));
    const std::string bytes = Read(scaleFile);
    ASSERT_EQ(bytes.size(), 4u * 285u);
    std::vector<std::string> codes;
    // Records are 285 bytes apart, and each record's code is the seven bytes at offset 21.
    for (std::size_t i = 0; i < bytes.size(); i += 285) codes.push_back(bytes.substr(i + 21, 7));
    EXPECT_EQ(codes, (std::vector<std::string>{"2000001", "2000123", "2000500", "2000778"}));
    EXPECT_EQ(bytes.substr(285 + 33, 12),
              "\xC8OKOLADA \xD0"
              "AK");
    // The fourth record's price field is 500.00, written as 50000 hundredths.
    EXPECT_EQ(bytes.substr(3 * 285 + 11, 6), "050000");
    EXPECT_EQ(Read(copy), bytes);  // what the loader got
}

TEST_F(VagaTest, CountsTheCodesItSkips) {
    // One code has no article and one article is priced at 10000, so two of the four codes are
    // skipped and counted in the closing message.
    Exec(
        "insert into artikli_barkod (barkod,sifra) values ('2999999','999999');"
        "update artikli set cena=10000 where sifra='000003';");
    const auto shown = Run("BIZERBA");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1],
              "Paznja: Operacija punjenja Vage zavrsena.\n"
              "Preskoceno sifara bez artikla ili cene: 2");
    EXPECT_EQ(Read(scaleFile).size(), 2u * 285u);
}

TEST_F(VagaTest, NothingToLoad) {
    // Removing every barcode that starts with 2 leaves nothing to write, so neither the file nor
    // the loader's copy appears.
    Exec("delete from artikli_barkod where barkod like '2%';");
    EXPECT_EQ(Run("BIZERBA"), (std::vector<std::string>{"Paznja !: Sinhronizovati Vagu ?",
                                                        "Paznja: Nema artikala za Vagu."}));
    EXPECT_FALSE(QFile::exists(scaleFile));
    EXPECT_FALSE(QFile::exists(copy));
    // Every code skipped reads the same.
    Exec("insert into artikli_barkod (barkod,sifra) values ('2999999','999999');");
    EXPECT_EQ(Run("BIZERBA").back(), "Paznja: Nema artikala za Vagu.");
    EXPECT_FALSE(QFile::exists(scaleFile));
}

TEST_F(VagaTest, NoAndOtherScalesDoNothing) {
    // "Ne" stops right after the question. The type is matched case-sensitively, and an unknown
    // type is reported without asking the question.
    EXPECT_EQ(Run("BIZERBA", "Ne"), (std::vector<std::string>{"Paznja !: Sinhronizovati Vagu ?"}));
    EXPECT_EQ(Run("bizerba"), (std::vector<std::string>{"Paznja: Nepoznata Vaga"}));
    EXPECT_EQ(Run("METTLER"), (std::vector<std::string>{"Paznja: Nepoznata Vaga"}));
    EXPECT_FALSE(QFile::exists(scaleFile));
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(VagaTest, FailuresAreReported) {
    // Three failures in turn: the loader exits with 1, the file cannot be written into a missing
    // directory, and the loader does not exist.
    Configure(scaleFile, 1);
    EXPECT_EQ(Run("BIZERBA").back(), "Paznja: Punjenje Vage nije uspelo !");
    // The fixture's own data gives three records.
    EXPECT_EQ(Read(copy).size(), 3u * 285u);  // it ran, and failed

    QFile::remove(copy);
    Configure(dir.filePath("missing/plst.txt"), 0);
    EXPECT_EQ(Run("BIZERBA").back(), "Paznja: Fajl za Vagu nije upisan !");
    EXPECT_FALSE(QFile::exists(copy));  // no loader started

    Configure(scaleFile, 0);
    settings().SetValue(vido::Settings::kScaleLoader, dir.filePath("no-such-loader"));
    EXPECT_EQ(Run("BIZERBA").back(), "Paznja: Punjenje Vage nije uspelo !");
}

TEST(ScaleSettings, DefaultsAreTheShopsPaths) {
    QTemporaryDir dir;
    // A settings file with no keys gives the defaults.
    vido::Settings s(dir.filePath("empty.ini"));
    EXPECT_EQ(s.ScaleFile(), "d:\\Vaga\\Bizerba\\plst.txt");
    EXPECT_EQ(s.ScaleLoader(), "D:\\Vaga\\Bizerba\\Punjenje.bat");
    EXPECT_TRUE(s.ScaleLoaderArgs().isEmpty());
    EXPECT_EQ(s.ScaleCodePage(), 1250);
}

}  // namespace
