#include "runtime/value.h"

#include "runtime/object.h"
#include "runtime/text.h"

namespace rt {

namespace {
const std::string kEmptyText;
const ArrayRef kNoArray;
}  // namespace

Value Value::Tagged(std::string s, TextTag tag) {
    Value v(std::move(s));
    v.tag_ = tag;
    return v;
}

Value Value::NewArray(std::size_t n) { return Value(std::make_shared<Array>(n)); }

Value Value::List(std::initializer_list<Value> items) {
    return Value(std::make_shared<Array>(items));
}

char Value::Kind() const {
    static const char kinds[] = {'U', 'C', 'N', 'D', 'L', 'A', 'O', 'B'};
    return kinds[v_.index()];
}

const std::string& Value::Text() const& {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return kEmptyText;
}

Number Value::Num() const {
    if (auto* n = std::get_if<Number>(&v_)) return *n;
    return Number(0.0, 0);
}

long long Value::Int() const { return static_cast<long long>(Num().value()); }

bool Value::Bool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return false;
}

Date Value::AsDate() const {
    if (auto* d = std::get_if<Date>(&v_)) return *d;
    return Date();
}

const ArrayRef& Value::Arr() const& {
    if (auto* a = std::get_if<ArrayRef>(&v_)) return *a;
    return kNoArray;
}

ObjectRef Value::Obj() const {
    if (auto* o = std::get_if<ObjectRef>(&v_)) return *o;
    return nullptr;
}

std::size_t Value::Size() const {
    if (auto* a = std::get_if<ArrayRef>(&v_)) return *a ? (*a)->size() : 0;
    if (auto* s = std::get_if<std::string>(&v_)) return Len(*s);
    return 0;
}

Value Value::operator[](std::size_t pos) const {
    const ArrayRef& a = Arr();
    if (!a || pos < 1 || pos > a->size()) return Value();
    return (*a)[pos - 1];
}

bool Value::Set(std::size_t pos, Value v) {
    const ArrayRef& a = Arr();
    if (!a || pos < 1 || pos > a->size()) return false;
    (*a)[pos - 1] = std::move(v);
    return true;
}

void Value::Push(Value v) {
    if (const ArrayRef& a = Arr()) a->push_back(std::move(v));
}

Value Value::Call(std::span<const Value> args) const {
    if (auto* b = std::get_if<BlockRef>(&v_))
        if (*b && **b) return (**b)(args);
    return Value();
}

Value Value::operator()(std::initializer_list<Value> args) const {
    return Call(std::span<const Value>(args.begin(), args.size()));
}

bool Value::operator==(const Value& o) const {
    if (v_.index() != o.v_.index()) return false;
    switch (v_.index()) {
        case 0: return true;
        case 1: return Text() == o.Text();
        case 2: return Num().value() == o.Num().value();
        case 3: return AsDate() == o.AsDate();
        case 4: return Bool() == o.Bool();
        case 5: return Arr() == o.Arr();
        case 6: return Obj() == o.Obj();
        default: return std::get<BlockRef>(v_) == std::get<BlockRef>(o.v_);
    }
}

std::string Value::ToText() const {
    switch (v_.index()) {
        case 0: return "NIL";
        case 1: return Text();
        case 2: return NTRIM(Num());
        case 3: return AsDate().ToString();
        case 4: return Bool() ? ".T." : ".F.";
        case 5: return "{...}";
        case 6: return Obj() ? Obj()->ClassName() : "NIL";
        default: return "{||...}";
    }
}

Value EmptyOf(char kind) {
    switch (kind) {
        case 'C':
        case 'M': return Value(std::string());
        case 'N': return Value::Num(0, 0);
        case 'D': return Value(Date());
        case 'L': return Value(false);
        default: return Value();
    }
}

}  // namespace rt
