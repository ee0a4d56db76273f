/*
 * Turns values and the three global records into space-separated tokens and back. Put writes one
 * token per value, recursing into arrays. Take reads them back in the same order through Next.
 * RecordsText and TakeRecords wrap the pairs of each record in its name and its pair count.
 */
#include "tests/support/recordstext.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"

namespace vt {

namespace {

// Tokens, each one word: U nil, L0/L1, N<value>,<decimals>, D<day number>, C<hex bytes>,
// A<count> followed by its cells, X for what does not travel.
void Put(const rt::Value& v, std::string* out) {
    if (!out->empty()) *out += ' ';
    if (v.IsText()) {
        // Text goes out as hex, so spaces and any byte survive the space-split form: "Ab" becomes
        // "C4162".
        static const char* hex = "0123456789abcdef";
        *out += 'C';
        for (unsigned char c : v.TextView()) {
            *out += hex[c >> 4];
            *out += hex[c & 15];
        }
    } else if (v.IsNumber()) {
        char number[64];
        // %.17g is enough digits to give the double back exactly; 1.5 with 2 decimals gives
        // "N1.5,2".
        std::snprintf(number, sizeof number, "N%.17g,%d", v.Double(), v.Decimals());
        *out += number;
    } else if (v.IsDate()) {
        *out += 'D' + std::to_string(v.AsDate().DayNumber());
    } else if (v.IsLogical()) {
        *out += v.Bool() ? "L1" : "L0";
    } else if (v.IsArray()) {
        *out += 'A' + std::to_string(v.Size());
        // Array cells are numbered from 1 to Size().
        for (std::size_t i = 1; i <= v.Size(); ++i) Put(v[i], out);
    } else {
        *out += v.IsNil() ? 'U' : 'X';
    }
}

std::string_view Next(std::string_view* text) {
    while (!text->empty() && text->front() == ' ') text->remove_prefix(1);
    // With no space left, find gives npos and the word runs to the end; an exhausted text gives an
    // empty word.
    const std::size_t end = std::min(text->find(' '), text->size());
    const std::string_view word = text->substr(0, end);
    text->remove_prefix(end);
    return word;
}

// Only lowercase hex digits, as Put writes them.
int Digit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The value whose tokens begin the text, taken off it; `travels` false when it held
// something that does not travel.
rt::Value Take(std::string_view* text, bool* travels) {
    const std::string_view word = Next(text);
    // Out of tokens: NIL.
    if (word.empty()) return {};
    const std::string rest(word.substr(1));
    switch (word.front()) {
        case 'C': {
            std::string bytes;
            // A lone trailing hex digit is ignored.
            for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
                bytes += char(Digit(rest[i]) * 16 + Digit(rest[i + 1]));
            return rt::Value(bytes);
        }
        case 'N': {
            const std::size_t comma = rest.find(',');
            // strtod stops at the comma; the decimals come from the text after it.
            return rt::Value::Num(std::strtod(rest.c_str(), nullptr),
                                  std::atoi(rest.c_str() + comma + 1));
        }
        // The day number becomes a Date by reinterpreting its 32 bits; std::bit_cast compiles only
        // when rt::Date is that size.
        case 'D': return rt::Value(std::bit_cast<rt::Date>(std::int32_t(std::atol(rest.c_str()))));
        case 'L': return rt::Value(rest == "1");
        case 'A': {
            rt::Value array = rt::Value::NewArray();
            // Each cell is taken in turn, so nested arrays read back recursively, and an X
            // anywhere inside marks the whole value as not travelling.
            for (long i = std::atol(rest.c_str()); i > 0; --i) array.Push(Take(text, travels));
            return array;
        }
        case 'X': *travels = false; return {};
        default: return {};
    }
}

struct Record {
    const char* name;
    std::shared_ptr<vido::TType>& record;
};
// References to the global records, so TakeRecords writes into the program's own records.
Record kRecords[] = {{"App", SysApp}, {"Pos", SysPos}, {"Usr", SysUsr}};

}  // namespace

std::string ValueText(const rt::Value& value) {
    std::string out;
    Put(value, &out);
    return out;
}

rt::Value TextValue(std::string_view text) {
    bool travels = true;
    return Take(&text, &travels);
}

// Per record: its name, its pairs' count, then each pair's name and value.
std::string RecordsText() {
    std::string out;
    for (const Record& r : kRecords) {
        // A record that is not set is written with 0 pairs.
        const std::size_t n = r.record ? r.record->Size() : 0;
        out += (out.empty() ? "" : " ") + std::string(r.name) + " " + std::to_string(n);
        for (std::size_t i = 0; i < n; ++i) {
            Put(rt::Value(r.record->NameAt(i)), &out);
            Put(r.record->ValueAt(i), &out);
        }
    }
    return out;
}

void TakeRecords(std::string_view text) {
    for (const Record& r : kRecords) {
        // Stops at the first name that does not match the expected order, so only the records
        // before it are set.
        if (Next(&text) != r.name) return;
        for (long i = std::atol(std::string(Next(&text)).c_str()); i > 0; --i) {
            bool travels = true;
            const rt::Value name = Take(&text, &travels);
            const rt::Value value = Take(&text, &travels);
            // A pair that did not travel, or a record that is not set, is skipped; its tokens are
            // still taken, so the next pair stays aligned.
            if (travels && r.record) r.record->SetNoIVar(name.Text(), value);
        }
    }
}

}  // namespace vt
