/*
 * Keeps the out-of-line parts of Value behind its sixteen bytes: texts longer than the inline
 * limit go into a TextBox, and arrays, objects and blocks go into boxes of their own. Each box is
 * counted by the values that hold it, and Release frees it by its form byte. NewArray puts a
 * RowBox, its first cells and spare text room into the shared count's own allocation, sizing the
 * tail through a thread-local read by TailAllocator. PutText then fills that room with long texts
 * that cells only borrow. Reads and writes take 1-based positions and do nothing, or give NIL, out
 * of range.
 */
#include "runtime/value.h"

#include <algorithm>
#include <cstring>

#include "runtime/object.h"
#include "runtime/text.h"

namespace rt {

namespace detail {

// Text() and Arr() return references to these for values of other kinds, so they must outlive
// every caller.
const std::string kEmptyText;
const ArrayRef kNoArray;

namespace {

// Stored in Box::form; Release treats any value it does not list as a RowBox.
enum Form : std::uint8_t { kTextForm, kArrayForm, kObjectForm, kBlockForm, kRowForm };

// An array made by NewArray: the shared count, its box, the array, its first cells and
// the room for its long texts in one block. The box's own reference keeps the block alive
// while values point at it; shared pointers handed out by Arr() keep it alive after them.
struct RowBox : ArrayBox {
    // The array the value exposes; for a short list its storage is Cells() inside this block.
    Array items;
    // Grows as PutText writes, so the next long text lands after the previous one; room is never
    // given back when a cell is overwritten.
    std::uint32_t roomAt = 0;  // offset of the free room from the box
    std::uint32_t roomLeft = 0;
    // The first cell lies Header() bytes past the start of the box.
    Value* Cells() const {
        return const_cast<Value*>(
            reinterpret_cast<const Value*>(reinterpret_cast<const char*>(this) + Header()));
    }
    // Rounds up to a multiple of 16: a 40-byte RowBox gives (40 + 15) & ~15 = 48.
    static constexpr std::size_t Header() { return (sizeof(RowBox) + 15) & ~std::size_t(15); }
};

// Prefetch adds kRowCellsAt to the box pointer, so a RowBox layout that moves the cells stops the
// build instead of prefetching the wrong address.
static_assert(RowBox::Header() == kRowCellsAt, "Value::Prefetch looks for the cells there");

// Hands out the shared count's block with the cells and the room after it. The extra
// size travels beside the call, so the allocator stays empty and takes no room per row.
thread_local std::size_t tTail = 0;

// Stateless, so every instance compares equal (operator== is always true). allocate_shared rebinds
// it to its control-block type, so the extra tTail bytes land after the control block that holds
// the RowBox.
template <class T>
struct TailAllocator {
    using value_type = T;
    TailAllocator() = default;
    template <class U>
    TailAllocator(const TailAllocator<U>&) noexcept {}  // NOLINT
    // tTail is read at the moment of the call, so it must be set just before allocate_shared and
    // cleared right after.
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T) + tTail)); }
    // The size is ignored: one operator delete frees the control block together with its cells and
    // room.
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }
    template <class U>
    bool operator==(const TailAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace

// Called by Drop when the last value's count goes; the separate boxes are deleted, but a RowBox
// lives inside the shared count's block and is never deleted directly.
void Release(Box* box) noexcept {
    switch (box->form) {
        case kTextForm: delete static_cast<TextBox*>(box); break;
        case kArrayForm: delete static_cast<ArrayBox*>(box); break;
        case kObjectForm: delete static_cast<ObjectBox*>(box); break;
        case kBlockForm: delete static_cast<BlockBox*>(box); break;
        default: {
            // Dropping the self reference may free the block (and this box) at once.
            ArrayRef self = std::move(static_cast<RowBox*>(box)->ref);
            break;
        }
    }
}

}  // namespace detail

// Expects a value with no box (callers zero it first). A short text is copied over the value's own
// first bytes. The two tag bits are kept, and the length goes in the bits above them: 14 bytes
// give 14 << 2 = 56. An empty text is kText with a null box, which reads as "".
void Value::SetText(std::string_view s) {
    if (s.size() <= kShortMax) {
        std::memcpy(static_cast<void*>(this), s.data(), s.size());
        meta_ = std::uint8_t((meta_ & 3) | (s.size() << 2));
        kind_ = s.empty() ? kText : kShort;
        return;
    }
    // The new box starts with refs 1, which this value takes.
    auto* box = new detail::TextBox;
    box->form = detail::kTextForm;
    box->s.assign(s.data(), s.size());
    box_ = box;
    kind_ = kText;
}

// A long string is moved into the box instead of copied; a short one goes through SetText.
Value::Value(std::string s) : bits_(0) {
    if (s.size() <= kShortMax) {
        SetText(s);
        return;
    }
    auto* box = new detail::TextBox;
    box->form = detail::kTextForm;
    box->s = std::move(s);
    box_ = box;
    kind_ = kText;
}

Value::Value(std::string_view s) : bits_(0) { SetText(s); }

// Copies the inline bytes into a box before box_ overwrites them, and clears dec_ because those
// bytes overlapped it. The tag bits stay; the text reads the same afterwards, so Text() can hand
// out a stable std::string reference.
void Value::Unpack() const {
    auto* self = const_cast<Value*>(this);
    auto* box = new detail::TextBox;
    box->form = detail::kTextForm;
    box->s.assign(TextView());
    self->box_ = box;
    self->dec_ = 0;
    self->meta_ &= 3;
    self->kind_ = kText;
}

// Every field is cleared so SetText starts from a NIL without a box. PutText only borrows texts
// longer than kShortMax, so the copy always gets its own TextBox and no longer points into the
// array's block.
void Value::Own(const Value& borrowed) {
    bits_ = 0;
    dec_ = 0;
    meta_ = 0;
    kind_ = kNil;
    SetText(borrowed.TextView());
}

// A null ArrayRef gives an array value with no box: Arr() then returns kNoArray and Size() gives
// 0. The object and block constructors behave the same way.
Value::Value(ArrayRef a) : bits_(0), kind_(kArray) {
    if (!a) return;
    auto* box = new detail::ArrayBox;
    box->form = detail::kArrayForm;
    box->ref = std::move(a);
    box_ = box;
}

Value::Value(ObjectRef o) : bits_(0), kind_(kObject) {
    if (!o) return;
    auto* box = new detail::ObjectBox;
    box->form = detail::kObjectForm;
    box->ref = std::move(o);
    box_ = box;
}

Value::Value(BlockRef b) : bits_(0), kind_(kBlock) {
    if (!b) return;
    auto* box = new detail::BlockBox;
    box->form = detail::kBlockForm;
    box->ref = std::move(b);
    box_ = box;
}

Value::Value(Block b) : Value(std::make_shared<const Block>(std::move(b))) {}

// Replaces only the low two bits of meta_, so a short text's length above them survives.
Value Value::Tagged(std::string s, TextTag tag) {
    Value v(std::move(s));
    v.meta_ = std::uint8_t((v.meta_ & ~3u) | unsigned(tag));
    return v;
}

// Trace with n = 3, room = 100: the cells are inline and roomAt = 48 + 3 * 16 = 96. With n = 2000
// the cells are not inline, room is forced to 0 and roomAt = 48.
Value Value::NewArray(std::size_t n, std::size_t room) {
    using detail::RowBox;
    // A row's cells share its block; a long list gets a buffer of its own, so growing it
    // does not leave the first cells' room behind.
    const bool inline_ = n <= kInlineCells;
    if (!inline_) room = 0;
    // The box sits at the end of the shared count's own part; the cells follow it.
    const std::size_t roomAt = RowBox::Header() + (inline_ ? n : 0) * sizeof(Value);
    // roomAt and roomLeft are 32-bit, so room that would overflow them is dropped entirely.
    if (roomAt + room > 0xffffffffu) room = 0;
    // The bytes needed past the end of the RowBox: cells up to roomAt, minus what sizeof(RowBox)
    // already covers, plus the room, plus alignof(RowBox) bytes of slack.
    detail::tTail = roomAt - sizeof(RowBox) + room + alignof(RowBox);
    auto block = std::allocate_shared<RowBox>(detail::TailAllocator<RowBox>());
    detail::tTail = 0;
    block->form = detail::kRowForm;
    if (n > 0 && inline_) Array::InitBorrowed(block->items, block->Cells(), n);
    else block->items.resize(n);
    block->roomAt = std::uint32_t(roomAt);
    block->roomLeft = std::uint32_t(room);
    // Aliasing shared pointer: it shares the block's ownership but points at items; this self
    // reference is what Release drops.
    block->ref = ArrayRef(block, &block->items);
    Value v;
    // Adopt leaves refs untouched, so the box's initial count of 1 becomes this value's. The local
    // block pointer dies on return, leaving ref as the block's owner.
    v.Adopt(kArray, block.get());
    return v;
}

Value Value::List(std::initializer_list<Value> items) {
    Value v = NewArray(items.size());
    std::copy(items.begin(), items.end(), v.Arr()->begin());
    return v;
}

ObjectRef Value::Obj() const {
    if (kind_ == kObject && box_) return static_cast<const detail::ObjectBox*>(box_)->ref;
    return nullptr;
}

// For text this is the count Len gives, not the byte size of the stored bytes.
std::size_t Value::Size() const {
    if (kind_ == kArray) return box_ ? Arr()->size() : 0;
    if (IsText()) return Len(TextView());
    return 0;
}

// Position 0 and positions past the end give NIL. The cell is returned by copy, so a borrowed cell
// comes out as an ordinary boxed text.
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
    // On a value that is not an array this does nothing.
    if (const ArrayRef& a = Arr()) a->push_back(std::move(v));
}

bool Value::PutText(std::size_t pos, std::string_view s) {
    const ArrayRef& a = Arr();
    if (!a || pos < 1 || pos > a->size()) return false;
    Value& cell = (*a)[pos - 1];
    // The cast is only dereferenced after the form check below confirms the box is a RowBox.
    auto* row = static_cast<detail::RowBox*>(box_);
    if (s.size() > kShortMax && box_->form == detail::kRowForm && row->roomLeft >= s.size() &&
        a->data() == row->Cells()) {
        char* at = reinterpret_cast<char*>(row) + row->roomAt;
        std::memcpy(at, s.data(), s.size());
        row->roomAt += std::uint32_t(s.size());
        row->roomLeft -= std::uint32_t(s.size());
        // Resetting the cell first releases whatever it held before it turns into a borrowed
        // pointer and length.
        cell = Value();
        cell.ptr_ = at;
        cell.dec_ = std::int32_t(s.size());
        cell.kind_ = kBorrowed;
        return true;
    }
    // Short texts, rows without enough room and arrays of other forms take this path.
    cell = Value(s);
    return true;
}

Value Value::Call(std::span<const Value> args) const {
    if (kind_ == kBlock && box_) {
        const BlockRef& b = static_cast<const detail::BlockBox*>(box_)->ref;
        // No block, no box or an empty std::function gives NIL.
        if (b && *b) return (*b)(args);
    }
    return Value();
}

Value Value::operator()(std::initializer_list<Value> args) const {
    return Call(std::span<const Value>(args.begin(), args.size()));
}

bool Value::operator==(const Value& o) const {
    // Texts are compared by bytes before kinds, because the same text may be short, boxed or
    // borrowed; a borrowed cell equals its boxed copy.
    if (IsText() && o.IsText()) return TextView() == o.TextView();
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case kNil: return true;
        case kNumber: return num_ == o.num_;
        case kDate: return AsDate() == o.AsDate();
        case kLogical: return Bool() == o.Bool();
        // Identity, not contents: two arrays holding equal cells compare unequal.
        case kArray: return Arr() == o.Arr();
        case kObject: return Obj() == o.Obj();
        // Only blocks reach this branch. A block with no box gives nullptr, so two such blocks
        // compare equal.
        default: {
            auto block = [](const Value& v) -> const void* {
                return v.box_ ? static_cast<const detail::BlockBox*>(v.box_)->ref.get() : nullptr;
            };
            return block(*this) == block(o);
        }
    }
}

std::string Value::ToText() const {
    switch (kind_) {
        case kNil: return "NIL";
        case kText:
        case kShort:
        case kBorrowed: return std::string(TextView());
        case kNumber: return NTRIM(Num());
        case kDate: return AsDate().ToString();
        case kLogical: return Bool() ? ".T." : ".F.";
        case kArray: return "{...}";
        case kObject: return Obj() ? Obj()->ClassName() : "NIL";
        default: return "{||...}";
    }
}

Value EmptyOf(char kind) {
    switch (kind) {
        case 'C':
        // 'M' gives the same empty text as 'C'.
        case 'M': return Value(std::string());
        case 'N': return Value::Num(0, 0);
        case 'D': return Value(Date());
        case 'L': return Value(false);
        default: return Value();
    }
}

}  // namespace rt
