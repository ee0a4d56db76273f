/*
 * Turns a runtime value into a tagged byte string and back. Var2Bin writes the kMagic prefix, then
 * Put writes each item as one tag byte (C, N, D, L, A or U) followed by its payload, with lengths
 * and counts as four little-endian bytes. Bin2Var checks the prefix and has a Reader parse exactly
 * one value, then accepts it only if every byte was used. Any failure gives a default-constructed
 * value, the same one a U tag reads back as. Writer and reader share kMaxDepth, so any nesting the
 * writer emits can be read back.
 */
#include "platform/registry/varbin.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace platform {
namespace {

constexpr std::string_view kMagic = "VB1:";
constexpr int kMaxDepth = 64;

// Least significant byte first: 5 becomes 05 00 00 00, which is how U32 reads it back.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// depth counts the arrays around v, 0 for the top value; kinds without a case below are written as
// U.
void Put(std::string& out, const rt::Value& v, int depth) {
    switch (v.Kind()) {
        case 'C':
            out.push_back('C');
            PutU32(out, std::uint32_t(v.Text().size()));
            out += v.Text();
            break;
        case 'N': {
            out.push_back('N');
            double d = v.Double();
            std::uint64_t bits;
            // The double's raw bits are copied out, so the number is stored exactly; its decimals
            // follow in a ninth byte.
            std::memcpy(&bits, &d, 8);
            for (int i = 0; i < 8; ++i) out.push_back(char((bits >> (8 * i)) & 0xFF));
            out.push_back(char(v.Num().decimals()));
            break;
        }
        case 'D':
            out.push_back('D');
            // The reader takes exactly eight characters after a D tag: eight spaces for an empty
            // date, or eight digits.
            out += v.AsDate().ToDtos();
            break;
        case 'L':
            out.push_back('L');
            out.push_back(v.Bool() ? 1 : 0);
            break;
        case 'A':
            if (depth >= kMaxDepth) {  // deeper nesting would not read back
                out.push_back('U');
                break;
            }
            out.push_back('A');
            PutU32(out, std::uint32_t(v.Size()));
            for (const auto& item : *v.Arr()) Put(out, item, depth + 1);
            break;
        default: out.push_back('U');
    }
}

class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool AtEnd() const { return pos_ == b_.size(); }

    std::optional<rt::Value> Get(int depth) {
        // Each case gives nullopt on a short or bad payload; that result passes up through every
        // enclosing Get to Bin2Var, so the cursor position after a failure never matters.
        if (pos_ >= b_.size()) return std::nullopt;
        char tag = b_[pos_++];
        switch (tag) {
            case 'U': return rt::Value();
            case 'C': {
                auto n = U32();
                if (!n || *n > b_.size() - pos_) return std::nullopt;
                rt::Value v(std::string(b_.substr(pos_, *n)));
                pos_ += *n;
                return v;
            }
            case 'N': {
                if (b_.size() - pos_ < 9) return std::nullopt;
                std::uint64_t bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits |= std::uint64_t(std::uint8_t(b_[pos_ + i])) << (8 * i);
                double d;
                std::memcpy(&d, &bits, 8);
                int dec = std::uint8_t(b_[pos_ + 8]);
                pos_ += 9;
                // Decimals above 15 are refused even though the nine bytes have been consumed.
                if (dec > 15) return std::nullopt;
                return rt::Value::Num(d, dec);
            }
            case 'D': {
                if (b_.size() - pos_ < 8) return std::nullopt;
                std::string_view t = b_.substr(pos_, 8);
                pos_ += 8;
                // Eight spaces read back as an empty date.
                if (t == "        ") return rt::Value(rt::Date());
                int y = 0, m = 0, d = 0;
                for (int i = 0; i < 8; ++i) {
                    if (t[i] < '0' || t[i] > '9') return std::nullopt;
                    int digit = t[i] - '0';
                    if (i < 4) y = y * 10 + digit;
                    else if (i < 6) m = m * 10 + digit;
                    else d = d * 10 + digit;
                }
                // The eight digits are split 4/2/2 into year, month and day; an empty date from
                // FromYmd rejects the bytes rather than passing on an empty value.
                rt::Date date = rt::Date::FromYmd(y, m, d);
                if (date.IsEmpty()) return std::nullopt;
                return rt::Value(date);
            }
            case 'L':
                if (pos_ >= b_.size()) return std::nullopt;
                // Any non-zero byte reads as true.
                return rt::Value(b_[pos_++] != 0);
            case 'A': {
                // At depth kMaxDepth the writer emits U, so an A tag at this depth can only come
                // from bytes the writer did not produce.
                if (depth >= kMaxDepth) return std::nullopt;
                auto n = U32();
                // Every element takes at least one byte: a larger count is a lie.
                if (!n || *n > b_.size() - pos_) return std::nullopt;
                rt::Value arr = rt::Value::NewArray();
                for (std::uint32_t i = 0; i < *n; ++i) {
                    auto item = Get(depth + 1);
                    if (!item) return std::nullopt;
                    arr.Push(std::move(*item));
                }
                return arr;
            }
            default: return std::nullopt;
        }
    }

private:
    // Little-endian count; nullopt without moving the cursor when fewer than four bytes remain.
    std::optional<std::uint32_t> U32() {
        if (b_.size() - pos_ < 4) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(b_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::string_view b_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string Var2Bin(const rt::Value& value) {
    std::string out(kMagic);
    Put(out, value, 0);
    return out;
}

rt::Value Bin2Var(std::string_view bytes) {
    if (bytes.substr(0, kMagic.size()) != kMagic) return {};
    Reader r(bytes.substr(kMagic.size()));
    auto v = r.Get(0);
    // Bytes left over after the value make the whole input invalid.
    if (!v || !r.AtEnd()) return {};
    return *v;
}

}  // namespace platform
