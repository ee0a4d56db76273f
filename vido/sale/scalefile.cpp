/*
 * Produces the label scale's article file: it reads each scale barcode with its article, turns
 * each into a fixed 285-byte record in a single-byte code page, writes the bytes as the whole file
 * and runs the loader. Conversion uses a byte table built once per code page through iconv and
 * then cached.
 */
#include "vido/sale/scalefile.h"

#include <QProcess>
#include <QSaveFile>

#include <iconv.h>

#include <array>
#include <map>
#include <mutex>
#include <unordered_map>

#include "relata/pgquery.h"
#include "relata/tresult.h"
#include "runtime/money.h"
#include "runtime/text.h"

namespace vido {
namespace {

using ByteTable = std::unordered_map<char32_t, char>;

// The page's upper half read once through iconv: character -> byte.
ByteTable BuildTable(int codePage) {
    ByteTable table;
    const std::string name = "CP" + std::to_string(codePage);
    // An unknown code page gives an empty table, so every non-ASCII character later becomes "?".
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        std::array<unsigned char, 8> out{};
        char* inPtr = &in;
        size_t inLeft = 1;
        char* outPtr = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) continue;
        // Only bytes that become exactly one UTF-32 character enter the table; the four output
        // bytes are put together little-endian.
        if (out.size() - outLeft != 4) continue;
        const char32_t cp = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                                  static_cast<char32_t>(out[3]) << 24);
        table.emplace(cp, in);
    }
    iconv_close(cd);
    return table;
}

const ByteTable& TableFor(int codePage) {
    static std::mutex mutex;
    static std::map<int, ByteTable> tables;
    std::lock_guard lock(mutex);
    auto it = tables.find(codePage);
    // Built under the lock on first use; map nodes never move and entries are never removed, so
    // the returned reference stays valid.
    if (it == tables.end()) it = tables.emplace(codePage, BuildTable(codePage)).first;
    return it->second;
}

// The largest price in para, 9999.99, because the record has six price digits.
constexpr std::int64_t kMaxPricePara = 999999;

}  // namespace

std::string ToSingleByte(std::u32string_view text, int codePage) {
    const ByteTable& table = TableFor(codePage);
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        auto it = table.find(c);
        out.push_back(it == table.end() ? '?' : it->second);
    }
    return out;
}

std::optional<std::string> ScaleRecord(const std::string& barcode, const rt::Value& name,
                                       const rt::Value& price, int codePage) {
    if (name.IsNil() || price.IsNil() || rt::Len(barcode) != 7) return std::nullopt;
    const std::string code = ToSingleByte(rt::Decode(barcode), codePage);
    const std::int64_t para = rt::Money::FromValue(price).Para();
    if (para < 0 || para > kMaxPricePara) return std::nullopt;
    std::u32string naziv = rt::Decode(name.ToText());
    // A line end or tab inside a name would break the scale's fixed records.
    for (char32_t& c : naziv)
        if (c < 0x20 || c == 0x7f) c = U' ';
    // The name is cut or padded with blanks to 250 characters, and each becomes one byte after
    // conversion, so the name field is 250 bytes.
    naziv.resize(kScaleNameWidth, U' ');
    const std::string digits = std::to_string(para);
    std::string record;
    record.reserve(kScaleRecordSize);
    // Layout, 285 bytes: "00", code characters 3-7, "0000", the six-digit price (12.50 gives
    // "001250"), "000", "0" + the whole code + "00000", the name, CRLF.
    record += "00";
    record += code.substr(2, 5);
    record += "0000";
    record += std::string(6 - digits.size(), '0') + digits;
    record += "000";
    record += "0" + code + "00000";
    record += ToSingleByte(naziv, codePage);
    record += "\r\n";
    return record;
}

ScaleText ReadScaleText(int codePage) {
    ScaleText text;
    auto res = relata::PGUSE(nullptr, rt::Value(std::string(kScaleCodesSql)));
    if (!res) return text;
    // NULL (no article behind the code) stays NIL.
    long row = 0;
    auto field = [&res, &row](const char* name) {
        return res->GetIsNULL(row, res->FNumber(name)) ? rt::Value() : res->FieldGet(name);
    };
    // row follows the cursor because the NULL test takes a row index, while FieldGet reads the
    // current row.
    for (res->GoTop(); !res->Eof(); res->Skip(), ++row) {
        auto record = ScaleRecord(rt::RTrim(res->FieldGet("barkod").ToText()), field("naziv"),
                                  field("cena"), codePage);
        if (record) {
            text.bytes += *record;
            ++text.records;
        } else {
            ++text.skipped;
        }
    }
    relata::PGCLOSE(res);
    return text;
}

bool WriteScaleFile(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit; with the fallback it writes
    // in place where no temporary file can be made. A failed or short write returns before commit.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        return false;
    return file.commit();
}

bool RunScaleLoader(const QString& program, const QStringList& arguments) {
    QProcess loader;
    loader.setProcessChannelMode(QProcess::ForwardedChannels);
    loader.start(program, arguments);
    // Both waits have no time limit; a crash or a nonzero exit code reads as failure.
    if (!loader.waitForStarted(-1)) return false;
    loader.waitForFinished(-1);
    return loader.exitStatus() == QProcess::NormalExit && loader.exitCode() == 0;
}

}  // namespace vido
