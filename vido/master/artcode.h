#pragma once
// How a new article gets its internal id and its code. Both are six digits with leading
// zeros: the id is the highest id plus 1; the code follows what the cashier typed in the
// code field: nothing takes the next code of the zero series, one to five digits the next
// code of the series they begin, six digits are the code itself. A value that would leave
// its series or need a seventh digit is refused, so codes and ids never repeat.
//
// The rules are pure; the highest values come through ArtHighest, which reads only
// well-formed six-digit values.

#include <optional>
#include <string>
#include <string_view>

namespace vido {

// The highest existing values; nullopt when the read failed (the reader has said why),
// "" when there is none.
class ArtHighest {
public:
    virtual ~ArtHighest() = default;
    virtual std::optional<std::string> HighestId() = 0;
    // The highest code beginning with prefix (one to five digits; "0" is the zero series).
    virtual std::optional<std::string> HighestCode(const std::string& prefix) = 0;
};

struct ArtCodeResult {
    std::string code;   // six digits when ok
    std::string error;  // the message to show; "" when ok or when the read failed
    bool ok = false;
};

inline constexpr const char* kCodeNotDigits = "Sifra sme sadrzati samo cifre.";
inline constexpr const char* kSeriesFull = "Serija sifara je popunjena.";

// The code field's text, trimmed, is at most six digits.
bool CodeTextOk(std::string_view typed);
// Six digits with leading zeros.
bool IsSixDigits(std::string_view text);
// The value after highest (a well-formed six-digit value or "") in the series of prefix
// ("" means any: the ids); nullopt when it leaves the series or needs a seventh digit.
std::optional<std::string> NextInSeries(const std::string& prefix, const std::string& highest);

// The code for the code field's text; reads nothing when the text is not at most six digits.
ArtCodeResult ArtCode(std::string_view typed, ArtHighest& highest);
// The internal id of a new article.
ArtCodeResult ArtNewId(ArtHighest& highest);

// The reads on the default connection.
class PgArtHighest : public ArtHighest {
public:
    std::optional<std::string> HighestId() override;
    std::optional<std::string> HighestCode(const std::string& prefix) override;
};

}  // namespace vido
