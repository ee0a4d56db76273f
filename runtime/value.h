#pragma once
// The dynamically typed value every member, argument, cell and parameter holds.
// Kinds by letter: "C" text, "N" number, "D" date, "L" logical, "A" array (1-based,
// shared by reference), "O" object, "B" code block, "U" NIL.

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/date.h"
#include "runtime/number.h"

namespace rt {

class Value;
class Object;

using Array = std::vector<Value>;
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

class Value {
public:
    Value() = default;
    Value(Nil) {}                                      // NOLINT
    Value(const char* s) : v_(std::string(s)) {}       // NOLINT
    Value(std::string s) : v_(std::move(s)) {}         // NOLINT
    Value(std::string_view s) : v_(std::string(s)) {}  // NOLINT
    Value(Number n) : v_(n) {}                         // NOLINT
    Value(double d) : v_(Number(d)) {}                 // NOLINT
    Value(int i) : v_(Number(i)) {}                    // NOLINT
    Value(long i) : v_(Number(i)) {}                   // NOLINT
    Value(long long i) : v_(Number(i)) {}              // NOLINT
    Value(unsigned i) : v_(Number((long long)i)) {}    // NOLINT
    // Only a real bool: pointers and captureless lambdas must not turn into logicals.
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    Value(B b) : v_(b) {}                     // NOLINT
    Value(Date d) : v_(d) {}                  // NOLINT
    Value(ArrayRef a) : v_(std::move(a)) {}   // NOLINT
    Value(ObjectRef o) : v_(std::move(o)) {}  // NOLINT
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : v_(ObjectRef(std::move(o))) {}         // NOLINT
    Value(BlockRef b) : v_(std::move(b)) {}                              // NOLINT
    Value(Block b) : v_(std::make_shared<const Block>(std::move(b))) {}  // NOLINT

    static Value Num(double v, int decimals) { return Value(Number(v, decimals)); }
    static Value Tagged(std::string s, TextTag tag);
    static Value NewArray(std::size_t n = 0);  // n NILs
    static Value List(std::initializer_list<Value> items);

    // The kind letter the program's type tests give.
    char Kind() const;
    bool IsNil() const { return v_.index() == 0; }
    bool IsText() const { return v_.index() == 1; }
    bool IsNumber() const { return v_.index() == 2; }
    bool IsDate() const { return v_.index() == 3; }
    bool IsLogical() const { return v_.index() == 4; }
    bool IsArray() const { return v_.index() == 5; }
    bool IsObject() const { return v_.index() == 6; }
    bool IsBlock() const { return v_.index() == 7; }

    // Typed reads: a value of another kind reads as the kind's empty value.
    // On a temporary (v[2].Text()) these return copies, so a reference never dangles.
    const std::string& Text() const&;
    std::string Text() && { return static_cast<const Value&>(*this).Text(); }
    TextTag Tag() const { return tag_; }
    Number Num() const;
    double Double() const { return Num().value(); }
    long long Int() const;
    bool Bool() const;
    Date AsDate() const;
    const ArrayRef& Arr() const&;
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

    // Evaluates a code block; anything else gives NIL.
    Value Call(std::span<const Value> args = {}) const;
    Value operator()(std::initializer_list<Value> args) const;

    // Exact equality ("=="): same kind and same value; arrays, objects and blocks by identity.
    bool operator==(const Value& other) const;

    // The plain text shown for a value: text as is, number as NTRIM, date "dd.mm.yyyy",
    // logical ".T."/".F.", NIL as "NIL".
    std::string ToText() const;

private:
    std::variant<Nil, std::string, Number, Date, bool, ArrayRef, ObjectRef, BlockRef> v_;
    TextTag tag_ = TextTag::Plain;
};

// The empty value of a kind letter ("C" -> "", "N" -> 0, "D" -> empty date, "L" -> false,
// "M" -> ""), NIL otherwise.
Value EmptyOf(char kind);

}  // namespace rt
