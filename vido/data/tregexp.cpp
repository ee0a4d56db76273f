/*
 * Translates classic PCRE option bits into PCRE2 flags through the tables below and wraps the
 * PCRE2 8-bit compile, JIT, match and pattern-info calls. TRegExp owns one compiled pattern
 * pointer, which Destroy frees and the destructor releases through Destroy. Exec sizes the match
 * data from the pattern's capture count and copies the offsets into results_ only on a positive
 * result. Result turns those offsets into 1-based {start, length} pairs.
 */
#include "vido/data/tregexp.h"

// Must precede the include to select the 8-bit functions that match the pcre2_real_code_8 declared
// in the header.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace vido {

namespace {

// Classic bits a compile accepts and their PCRE2 counterparts.
struct Bit {
    std::uint32_t classic;
    std::uint32_t pcre2;
};

// Bit 0x40 is accepted but adds no flag; bit 0x02000000 turns on three PCRE2 options at once.
constexpr Bit kCompileBits[] = {
    {0x00000001, PCRE2_CASELESS},
    {0x00000002, PCRE2_MULTILINE},
    {0x00000004, PCRE2_DOTALL},
    {0x00000008, PCRE2_EXTENDED},
    {0x00000010, PCRE2_ANCHORED},
    {0x00000020, PCRE2_DOLLAR_ENDONLY},
    {0x00000040, 0},  // PCRE_EXTRA: unknown escapes are errors in PCRE2 anyway
    {0x00000200, PCRE2_UNGREEDY},
    {0x00000800, PCRE2_UTF},
    {0x00001000, PCRE2_NO_AUTO_CAPTURE},
    {0x00002000, PCRE2_NO_UTF_CHECK},
    {0x00004000, PCRE2_AUTO_CALLOUT},
    {0x00010000, PCRE2_NEVER_UTF},
    {0x00020000, PCRE2_NO_AUTO_POSSESS},
    {0x00040000, PCRE2_FIRSTLINE},
    {0x00080000, PCRE2_DUPNAMES},
    {0x02000000, PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF},
    {0x04000000, PCRE2_NO_START_OPTIMIZE},
    {0x20000000, PCRE2_UCP},
};
// Bits 20 to 22 hold the newline kind, 0 to 5, used as an index into kNewline; 0x00200000 gives 2,
// which selects LF, and 6 or 7 are rejected.
constexpr std::uint32_t kNewlineMask = 0x00700000;
// Setting both \R modes at once is rejected.
constexpr std::uint32_t kBsrAnyCrlf = 0x00800000;
constexpr std::uint32_t kBsrUnicode = 0x01000000;

// Only these bits are valid at exec time, so passing PCRE_CASELESS to Exec fails with
// PCRE2_ERROR_BADOPTION.
constexpr Bit kExecBits[] = {
    {0x00000010, PCRE2_ANCHORED},     {0x00000080, PCRE2_NOTBOL},
    {0x00000100, PCRE2_NOTEOL},       {0x00000400, PCRE2_NOTEMPTY},
    {0x00002000, PCRE2_NO_UTF_CHECK}, {0x00008000, PCRE2_PARTIAL_SOFT},
    {0x08000000, PCRE2_PARTIAL_HARD}, {0x10000000, PCRE2_NOTEMPTY_ATSTART},
};

// Maps classic bits; false when a bit has no counterpart here.
bool MapBits(std::uint32_t classic, const Bit* bits, std::size_t count, std::uint32_t& out) {
    // Each recognised bit is cleared once it is mapped, so anything left over is unknown: 0x3 maps
    // fully, while 0x100 fails when compiling because NOTEOL is an exec-only bit.
    out = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (classic & bits[i].classic) {
            out |= bits[i].pcre2;
            classic &= ~bits[i].classic;
        }
    return classic == 0;
}

std::string ErrorText(int code) {
    PCRE2_UCHAR buf[256];
    // A negative result, for example for an unknown code, gives empty text.
    int n = pcre2_get_error_message(code, buf, sizeof buf);
    return n < 0 ? std::string() : std::string(reinterpret_cast<const char*>(buf), std::size_t(n));
}

}  // namespace

TRegExpBase::Code* TRegExpBase::pcre_compile(std::string_view pattern, std::uint32_t options,
                                             std::string& message, long& offset) {
    message.clear();
    offset = 0;
    constexpr std::size_t kCompileCount = sizeof kCompileBits / sizeof kCompileBits[0];
    std::uint32_t mapped = 0;
    std::uint32_t newline = (options & kNewlineMask) >> 20;
    bool bsrBoth = (options & kBsrAnyCrlf) && (options & kBsrUnicode);
    std::uint32_t rest = options & ~(kNewlineMask | kBsrAnyCrlf | kBsrUnicode);
    // For bad options only the message is set; offset stays 0.
    if (!MapBits(rest, kCompileBits, kCompileCount, mapped) || newline > 5 || bsrBoth) {
        message = ErrorText(PCRE2_ERROR_BAD_OPTIONS);
        return nullptr;
    }
    // A context is created only when newline or \R settings ask for one; nullptr means library
    // defaults.
    pcre2_compile_context* ctx = nullptr;
    if (newline || (options & (kBsrAnyCrlf | kBsrUnicode))) {
        ctx = pcre2_compile_context_create(nullptr);
        static constexpr std::uint32_t kNewline[] = {0,
                                                     PCRE2_NEWLINE_CR,
                                                     PCRE2_NEWLINE_LF,
                                                     PCRE2_NEWLINE_CRLF,
                                                     PCRE2_NEWLINE_ANY,
                                                     PCRE2_NEWLINE_ANYCRLF};
        if (newline) pcre2_set_newline(ctx, kNewline[newline]);
        if (options & kBsrAnyCrlf) pcre2_set_bsr(ctx, PCRE2_BSR_ANYCRLF);
        if (options & kBsrUnicode) pcre2_set_bsr(ctx, PCRE2_BSR_UNICODE);
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     mapped, &errorCode, &errorOffset, ctx);
    pcre2_compile_context_free(ctx);
    if (!code) {
        message = ErrorText(errorCode);
        offset = long(errorOffset);
    }
    return code;
}

bool TRegExpBase::pcre_study(Code* code) {
    // False when JIT is not available; the pattern still matches through the interpreter.
    return code && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
}

int TRegExpBase::pcre_exec(Code* code, std::string_view subject, long start, std::uint32_t options,
                           std::vector<long>& ovector, int pairs) {
    constexpr std::size_t kExecCount = sizeof kExecBits / sizeof kExecBits[0];
    std::uint32_t mapped = 0;
    // Options are checked before the pattern, so bad options win over a missing pattern.
    if (!MapBits(options, kExecBits, kExecCount, mapped)) return PCRE2_ERROR_BADOPTION;
    if (!code) return PCRE2_ERROR_NULL;
    // start may equal the subject's length, which lets an empty match happen at the end.
    if (start < 0 || std::size_t(start) > subject.size()) return PCRE2_ERROR_BADOFFSET;
    pcre2_match_data* md = pcre2_match_data_create(std::uint32_t(pairs), nullptr);
    if (!md) return PCRE2_ERROR_NOMEMORY;
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                         PCRE2_SIZE(start), mapped, md, nullptr);
    // When the match data is too small the result is 0, and ovector is left as it was.
    if (rc > 0) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        ovector.assign(std::size_t(2 * rc), -1);
        for (std::size_t i = 0; i < ovector.size(); ++i)
            if (ov[i] != PCRE2_UNSET) ovector[i] = long(ov[i]);
    }
    pcre2_match_data_free(md);
    return rc;
}

int TRegExpBase::pcre_fullinfo(Code* code) {
    std::uint32_t count = 0;
    if (!code || pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count) != 0) return -1;
    return int(count);
}

void TRegExpBase::regfree(Code* code) { pcre2_code_free(code); }

// On failure code_ stays null and error_ is set; later Exec calls return PCRE2_ERROR_NULL.
TRegExp::TRegExp(std::string_view pattern, std::uint32_t options) {
    std::string message;
    long offset = 0;
    code_ = pcre_compile(pattern, options, message, offset);
    if (!code_) error_ = rt::Value::List({message, offset});
}

TRegExp::~TRegExp() { Destroy(); }

TRegExp& TRegExp::Study() {
    studied_ = pcre_study(code_);
    return *this;
}

int TRegExp::Exec(std::string_view subject, long start, std::uint32_t options) {
    // Falls back to 10 pairs only when there is no pattern; "(a)(b)?" has 2 groups, which gives 3
    // pairs.
    int pairs = 10;
    int groups = pcre_fullinfo(code_);
    if (groups >= 0) pairs = groups + 1;
    std::vector<long> ovector;
    int rc = pcre_exec(code_, subject, start, options, ovector, pairs);
    // A failed exec leaves results_ unchanged.
    if (rc > 0) results_ = std::move(ovector);
    return rc;
}

// Matching "a(b)" against "xxab" stores {2,4,3,4}, so Result(1) is {3,2} and Result(2) is {4,1}; a
// group set to -1 gives {0,0}.
rt::Value TRegExp::Result(long n) const {
    long count = long(results_.size() / 2);
    if (n == 0) return rt::Value(count);
    if (n < 1 || n > count) return rt::Value::List({rt::Value(), rt::Value()});
    long start = results_[std::size_t(2 * n - 2)] + 1;
    long end = results_[std::size_t(2 * n - 1)] + 1;
    return rt::Value::List({start, end - start});
}

// error_ is kept; a second call is harmless because code_ is already null.
TRegExp& TRegExp::Destroy() {
    regfree(code_);
    code_ = nullptr;
    studied_ = false;
    results_.clear();
    return *this;
}

}  // namespace vido
