#pragma once
// The dynamically typed value every member, argument, cell and parameter holds.
// Kinds by letter: "C" text, "N" number, "D" date, "L" logical, "A" array (1-based,
// shared by reference), "O" object, "B" code block, "U" NIL.
//
// Sixteen bytes: numbers, dates, logicals and texts of up to 14 bytes sit inline; longer
// texts, arrays, objects and blocks sit in a shared box counted by the values that hold it.
// A text never changes once made, so copies of a value share its text. A short text gets
// its box the first time Text() hands out a reference to it.
//
// A cell of an array made by NewArray may hold a long text whose bytes lie in the array's
// own block (PutText): such a cell only points at them, and any copy or move of it out of
// the cell makes an ordinary text.

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/date.h"
#include "runtime/number.h"

namespace rt {

class Value;
class Object;
class Array;

using ArrayRef = std::shared_ptr<Array>;
using ObjectRef = std::shared_ptr<Object>;
using Block = std::function<Value(std::span<const Value>)>;
using BlockRef = std::shared_ptr<const Block>;

// Texts of kind "C" that must not be treated as ordinary text when written into SQL:
// Blob is bytea already escaped by the client library (made only by PGENCODE), Sql is a
// condition or fragment built by program code and inserted unchanged.
enum class TextTag : unsigned char { Plain, Blob, Sql };

struct Nil {
    bool operator==(const Nil&) const = default;
};

namespace detail {

// The out-of-line part of a value, counted by the values that point at it.
struct Box {
    std::atomic<std::uint32_t> refs{1};
    std::uint8_t form = 0;  // how Release frees it (value.cpp)
};
struct TextBox : Box {
    std::string s;
};
struct ArrayBox : Box {
    ArrayRef ref;
};
struct ObjectBox : Box {
    ObjectRef ref;
};
struct BlockBox : Box {
    BlockRef ref;
};

void Release(Box* box) noexcept;
// Where an array made by NewArray keeps its first cell, from its box.
constexpr std::size_t kRowCellsAt = 48;
extern const std::string kEmptyText;
extern const ArrayRef kNoArray;

}  // namespace detail

class Value {
public:
    Value() noexcept : bits_(0) {}
    Value(Nil) noexcept : bits_(0) {}                                                  // NOLINT
    Value(const char* s) : Value(std::string_view(s)) {}                               // NOLINT
    Value(std::string s);                                                              // NOLINT
    Value(std::string_view s);                                                         // NOLINT
    Value(Number n) noexcept : num_(n.value()), dec_(n.decimals()), kind_(kNumber) {}  // NOLINT
    Value(double d) : Value(Number(d)) {}                                              // NOLINT
    Value(int i) : Value(Number(i)) {}                                                 // NOLINT
    Value(long i) : Value(Number(i)) {}                                                // NOLINT
    Value(long long i) : Value(Number(i)) {}                                           // NOLINT
    Value(unsigned i) : Value(Number((long long)i)) {}                                 // NOLINT
    // Only a real bool: pointers and captureless lambdas must not turn into logicals.
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    Value(B b) noexcept : bits_(b ? 1 : 0), kind_(kLogical) {}  // NOLINT
    Value(Date d) noexcept                                      // NOLINT
        : bits_(std::uint32_t(d.DayNumber())), kind_(kDate) {}
    Value(ArrayRef a);   // NOLINT
    Value(ObjectRef o);  // NOLINT
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : Value(ObjectRef(std::move(o))) {}  // NOLINT
    Value(BlockRef b);                                               // NOLINT
    Value(Block b);                                                  // NOLINT

    Value(const Value& o) {
        if (o.kind_ == kBorrowed) {
            Own(o);
            return;
        }
        std::memcpy(static_cast<void*>(this), &o, sizeof(Value));
        if (o.Boxed()) box_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Value(Value&& o) noexcept {
        if (o.kind_ == kBorrowed) {
            Own(o);
            return;
        }
        std::memcpy(static_cast<void*>(this), &o, sizeof(Value));
        o.kind_ = kNil;
        o.bits_ = 0;
    }
    Value& operator=(const Value& o) {
        Value copy(o);
        Replace(copy);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        Value moved(std::move(o));
        Replace(moved);
        return *this;
    }
    ~Value() {
        if (Boxed()) Drop();
    }

    static Value Num(double v, int decimals) { return Value(Number(v, decimals)); }
    static Value Tagged(std::string s, TextTag tag);
    // n NILs; room: bytes kept in the array's block for long texts put in by PutText.
    static Value NewArray(std::size_t n = 0, std::size_t room = 0);
    static Value List(std::initializer_list<Value> items);

    // The kind letter the program's type tests give.
    char Kind() const { return "UCNDLAOBCC"[kind_]; }
    bool IsNil() const { return kind_ == kNil; }
    bool IsText() const { return kind_ == kText || kind_ >= kShort; }
    bool IsNumber() const { return kind_ == kNumber; }
    bool IsDate() const { return kind_ == kDate; }
    bool IsLogical() const { return kind_ == kLogical; }
    bool IsArray() const { return kind_ == kArray; }
    bool IsObject() const { return kind_ == kObject; }
    bool IsBlock() const { return kind_ == kBlock; }

    // Typed reads: a value of another kind reads as the kind's empty value.
    // On a temporary (v[2].Text()) these return copies, so a reference never dangles.
    const std::string& Text() const& {
        if (kind_ >= kShort) Unpack();
        return kind_ == kText && box_ ? static_cast<const detail::TextBox*>(box_)->s
                                      : detail::kEmptyText;
    }
    std::string Text() && { return std::string(TextView()); }
    // The text's bytes without a copy or a box; empty for other kinds.
    std::string_view TextView() const {
        if (kind_ == kShort) return {reinterpret_cast<const char*>(this), std::size_t(meta_ >> 2)};
        if (kind_ == kBorrowed) return {ptr_, std::size_t(std::uint32_t(dec_))};
        return kind_ == kText && box_
                   ? std::string_view(static_cast<const detail::TextBox*>(box_)->s)
                   : std::string_view();
    }
    TextTag Tag() const { return TextTag(meta_ & 3); }
    Number Num() const { return kind_ == kNumber ? Number(num_, dec_) : Number(0.0, 0); }
    double Double() const { return kind_ == kNumber ? num_ : 0.0; }
    int Decimals() const { return kind_ == kNumber ? dec_ : 0; }
    // The whole part; beyond the range of long long the nearest end of it, nan 0.
    long long Int() const { return SaturatedInt(Double()); }
    static long long SaturatedInt(double v) {
        if (!(v == v)) return 0;
        if (v >= 9223372036854775807.0) return 9223372036854775807LL;
        if (v <= -9223372036854775808.0) return -9223372036854775807LL - 1;
        return static_cast<long long>(v);
    }
    bool Bool() const { return kind_ == kLogical && bits_ != 0; }
    Date AsDate() const {
        return kind_ == kDate ? std::bit_cast<Date>(std::int32_t(std::uint32_t(bits_))) : Date();
    }
    const ArrayRef& Arr() const& {
        return kind_ == kArray && box_ ? static_cast<const detail::ArrayBox*>(box_)->ref
                                       : detail::kNoArray;
    }
    ArrayRef Arr() && { return static_cast<const Value&>(*this).Arr(); }
    ObjectRef Obj() const;
    template <class T>
    std::shared_ptr<T> As() const {
        return std::dynamic_pointer_cast<T>(Obj());
    }

    // Array access, 1-based; out of range reads NIL and writes nothing.
    std::size_t Size() const;  // array length, or character count of a text
    Value operator[](std::size_t pos) const;
    bool Set(std::size_t pos, Value v);
    void Push(Value v);
    // A hint for long scans: starts bringing an array's box and cell pos (1-based) into the
    // cache, so the scan does not wait for each row in turn. Reads and changes nothing.
    void Prefetch(std::size_t pos) const {
        if (kind_ != kArray || !box_) return;
        __builtin_prefetch(box_);
        __builtin_prefetch(reinterpret_cast<const char*>(box_) + detail::kRowCellsAt +
                           (pos - 1) * sizeof(Value));
    }
    // Text into cell pos of an array: a long one goes into the room NewArray kept in the
    // array's block while it lasts. Out of range writes nothing.
    bool PutText(std::size_t pos, std::string_view s);

    // Evaluates a code block; anything else gives NIL.
    Value Call(std::span<const Value> args = {}) const;
    Value operator()(std::initializer_list<Value> args) const;

    // Exact equality ("=="): same kind and same value; arrays, objects and blocks by identity.
    bool operator==(const Value& other) const;

    // The plain text shown for a value: text as is, number as NTRIM, date "dd.mm.yyyy",
    // logical ".T."/".F.", NIL as "NIL".
    std::string ToText() const;

private:
    enum : std::uint8_t {
        kNil,
        kText,
        kNumber,
        kDate,
        kLogical,
        kArray,
        kObject,
        kBlock,
        kShort,
        kBorrowed  // a long text in its array's block: never leaves the cell that holds it
    };
    static constexpr std::size_t kShortMax = 14;

public:
    // Texts up to this many bytes sit inside the value.
    static constexpr std::size_t kInlineText = kShortMax;
    // Arrays of up to this many cells made by NewArray keep them in their own block.
    static constexpr std::size_t kInlineCells = 1024;

private:
    // Long texts, arrays, objects and blocks point at a box (an empty text at none).
    bool Boxed() const { return (kind_ == kText || (kind_ >= kArray && kind_ <= kBlock)) && box_; }
    void SetText(std::string_view s);
    void Unpack() const;              // a short text moves into a box, so Text() can refer to it
    void Own(const Value& borrowed);  // an ordinary text with a borrowed text's bytes
    void Drop() noexcept {
        if (box_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) detail::Release(box_);
    }
    // Takes an ordinary value's bits (never a borrowed text) and leaves it NIL.
    void Replace(Value& o) noexcept {
        if (Boxed()) Drop();
        std::memcpy(static_cast<void*>(this), &o, sizeof(Value));
        o.kind_ = kNil;
        o.bits_ = 0;
    }
    void Adopt(std::uint8_t kind, detail::Box* box) noexcept {
        kind_ = kind;
        box_ = box;
    }

    // A short text's bytes run from the first byte through spare_.
    union {
        std::uint64_t bits_;
        double num_;
        detail::Box* box_;
        const char* ptr_;  // a borrowed text's bytes; dec_ holds its length
    };
    std::int32_t dec_ = 0;
    std::uint8_t spare_[2] = {0, 0};
    std::uint8_t meta_ = 0;  // the text tag, and a short text's length shifted by 2
    std::uint8_t kind_ = kNil;
};

static_assert(sizeof(Value) == 16, "a value is an 8-byte payload and its kind");

// The empty value of a kind letter ("C" -> "", "N" -> 0, "D" -> empty date, "L" -> false,
// "M" -> ""), NIL otherwise.
Value EmptyOf(char kind);

}  // namespace rt

// The array class needs the value complete.
#include "runtime/array.h"  // IWYU pragma: export
