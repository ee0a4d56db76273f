#pragma once
// Compiled regular expression over PCRE2: compiled with the classic PCRE option bits,
// optionally studied (JIT-compiled), executed on a subject, and the whole match and each
// group handed out as 1-based {start, length} pairs in bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/object.h"

struct pcre2_real_code_8;

namespace vido {

// Classic PCRE option bits the program passes (mapped to PCRE2 inside).
enum : std::uint32_t {
    PCRE_CASELESS = 0x00000001,
    PCRE_MULTILINE = 0x00000002,
    PCRE_DOTALL = 0x00000004,
    PCRE_EXTENDED = 0x00000008,
    PCRE_ANCHORED = 0x00000010,
    PCRE_NOTBOL = 0x00000080,
    PCRE_NOTEOL = 0x00000100,
    PCRE_UNGREEDY = 0x00000200,
    PCRE_NOTEMPTY = 0x00000400,
    PCRE_UTF8 = 0x00000800,
};

// The library calls every regular-expression class goes through.
class TRegExpBase : public rt::Object {
protected:
    using Code = pcre2_real_code_8;
    // Compiled pattern, or nullptr with the library's message and the byte offset where
    // compiling stopped. Options are classic PCRE bits.
    static Code* pcre_compile(std::string_view pattern, std::uint32_t options, std::string& message,
                              long& offset);
    // JIT compilation; true when the library made machine code for the pattern.
    static bool pcre_study(Code* code);
    // Match result: pairs set (> 0), -1 no match, another negative value for an error.
    // ovector gets 2 offsets per pair, -1 for a group that took no part.
    static int pcre_exec(Code* code, std::string_view subject, long start, std::uint32_t options,
                         std::vector<long>& ovector, int pairs);
    // Number of capturing groups; -1 when the library cannot tell (no pattern).
    static int pcre_fullinfo(Code* code);
    static void regfree(Code* code);
};

class TRegExp : public TRegExpBase {
public:
    TRegExp(std::string_view pattern, std::uint32_t options = 0);
    ~TRegExp() override;
    TRegExp(const TRegExp&) = delete;
    TRegExp& operator=(const TRegExp&) = delete;

    static std::shared_ptr<TRegExp> New(std::string_view pattern, std::uint32_t options = 0) {
        return std::make_shared<TRegExp>(pattern, options);
    }
    std::string ClassName() const override { return "TRegExp"; }

    // NIL, or after a failed compile {message, byte offset in the pattern}.
    const rt::Value& Error() const { return error_; }
    bool Compiled() const { return code_ != nullptr; }

    // JIT-compiles the pattern; Studied() tells whether machine code was made (matching
    // works the same either way).
    TRegExp& Study();
    bool Studied() const { return studied_; }
    // Library result: pairs set (whole match + groups up to the last that took part) when
    // > 0, -1 no match, other negative values are PCRE2 error codes. A failed exec keeps
    // the results of the last successful one. start is a 0-based byte offset.
    int Exec(std::string_view subject, long start = 0, std::uint32_t options = 0);
    // n = 0: number of recorded pairs. 1..count: {1-based start, length} of pair n (pair 1
    // the whole match, pair k + 1 group k; {0, 0} for a group that took no part).
    // Any other n: {NIL, NIL}.
    rt::Value Result(long n = 0) const;
    // Releases the compiled pattern (and its JIT code); the object matches nothing after.
    TRegExp& Destroy();

private:
    rt::Value error_;
    Code* code_ = nullptr;
    bool studied_ = false;
    std::vector<long> results_;  // empty until the first successful exec
};

}  // namespace vido
