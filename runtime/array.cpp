/*
 * Out-of-line part of rt::Array: raw aligned buffers, growth, and the operations that shift, fill
 * or replace cells. Cells lie either in an owned buffer from Allocate, which Free releases, or in
 * a block borrowed from the caller, which Free never releases. Take and MoveFrom decide whether
 * values stay in borrowed cells or move into owned memory. Every growth goes through Relocate,
 * which moves the live values into the fresh buffer before the old cells are destroyed, so
 * pointers into the array are invalid after any call that grows it.
 */
#include "runtime/array.h"

#include <new>

namespace rt {

namespace {

// Raw room for n values, none constructed; the aligned new pairs with the aligned delete in
// Deallocate.
Value* Allocate(std::size_t n) {
    return static_cast<Value*>(::operator new(n * sizeof(Value), std::align_val_t(alignof(Value))));
}

void Deallocate(Value* p) noexcept { ::operator delete(p, std::align_val_t(alignof(Value))); }

}  // namespace

// Capacity equals n, so the push_back that adds value n + 1 relocates into an owned buffer and
// leaves the block's cells behind.
void Array::InitBorrowed(Array& a, Value* cells, size_type n) noexcept {
    a.clear();
    a.Free();
    std::uninitialized_value_construct_n(cells, n);
    a.data_ = cells;
    a.size_ = std::uint32_t(n);
    a.cap_ = std::uint32_t(n) & 0x7fffffffu;
    a.borrowed_ = 1;
}

// Values must already be destroyed: each caller here clears first or holds none.
void Array::Free() noexcept {
    if (data_ && !borrowed_) Deallocate(data_);
    data_ = nullptr;
    cap_ = 0;
    borrowed_ = 0;
}

// Expects this to hold nothing. An owned buffer is handed over by pointer; from borrowed cells the
// values move into an owned buffer of exactly o's size, and o keeps its block, empty.
void Array::Take(Array& o) noexcept {
    if (!o.borrowed_) {
        data_ = o.data_;
        size_ = o.size_;
        cap_ = o.cap_;
        borrowed_ = 0;
        o.data_ = nullptr;
        o.size_ = 0;
        o.cap_ = 0;
        return;
    }
    // Borrowed cells stay with their block: the values move into a buffer of our own.
    if (o.size_ > 0) {
        data_ = Allocate(o.size_);
        cap_ = o.size_ & 0x7fffffffu;
        std::uninitialized_move(o.begin(), o.end(), data_);
        size_ = o.size_;
    }
    o.clear();
}

void Array::Relocate(size_type capacity) {
    // The check and allocation come before anything is touched, so a throw leaves the array as it
    // was; afterwards the array always owns its buffer.
    if (capacity > max_size()) throw std::length_error("rt::Array");
    Value* fresh = Allocate(capacity);
    // Moving a value never throws.
    std::uninitialized_move(begin(), end(), fresh);
    const std::uint32_t n = size_;
    clear();
    Free();
    data_ = fresh;
    size_ = n;
    cap_ = std::uint32_t(capacity) & 0x7fffffffu;
}

Value& Array::GrowAndEmplace(Value&& v) {
    // v was built before the relocation, so arguments pointing into the old cells were read in
    // time; capacity goes 0, 4, 8, 16, ...
    Relocate(std::max<size_type>(4, size_type(cap_) * 2));
    Value* p = ::new (static_cast<void*>(data_ + size_)) Value(std::move(v));
    ++size_;
    return *p;
}

void Array::shrink_to_fit() {
    // Borrowed cells are never shrunk; an empty owned array drops its buffer.
    if (!borrowed_ && cap_ > size_) {
        if (size_ == 0) Free();
        else Relocate(size_);
    }
}

void Array::resize(size_type n, const Value& v) {
    if (n <= size_) {
        std::destroy(begin() + n, end());
        size_ = std::uint32_t(n);
        return;
    }
    const Value fill(v);  // v may lie in this array, which may move
    reserve(n);
    std::uninitialized_fill(end(), begin() + n, fill);
    size_ = std::uint32_t(n);
}

// Returns n unconstructed cells at index at for the caller to construct into. Example: size 5, at
// 1, n 2: tail 4, raw 2; values 3 and 4 move into raw cells 5 and 6, values 1 and 2 are
// move-assigned to 3 and 4, then cells 1 and 2 are destroyed.
Array::iterator Array::OpenGap(size_type at, size_type n) {
    if (size_ + n > cap_) reserve(std::max<size_type>(size_ + n, size_type(cap_) * 2));
    // Shift the tail right by n: the last n values into raw cells, the rest assigned.
    Value* first = data_ + at;
    Value* last = data_ + size_;
    const size_type tail = size_type(last - first);
    if (tail > 0) {
        const size_type raw = std::min(n, tail);
        std::uninitialized_move(last - raw, last, last + n - raw);
        std::move_backward(first, last - raw, last);
        std::destroy(first, first + raw);
    }
    size_ += std::uint32_t(n);
    return first;
}

Array::iterator Array::insert(const_iterator pos, size_type n, const Value& v) {
    // The index is taken before OpenGap, which may reallocate and move begin().
    const size_type at = size_type(pos - begin());
    const Value copy(v);  // v may lie in this array
    iterator gap = OpenGap(at, n);
    std::uninitialized_fill_n(gap, n, copy);
    return gap;
}

Array::iterator Array::erase(const_iterator first, const_iterator last) {
    iterator f = begin() + (first - begin());
    iterator l = begin() + (last - begin());
    if (f != l) {
        iterator newEnd = std::move(l, end(), f);
        std::destroy(newEnd, end());
        size_ = std::uint32_t(newEnd - begin());
    }
    return f;
}

// Built apart first, so v may lie in this array.
void Array::assign(size_type n, const Value& v) {
    Array fresh;
    fresh.resize(n, v);
    MoveFrom(fresh);
}

void Array::MoveFrom(Array& fresh) noexcept {
    clear();
    // A borrowed block that can hold fresh's values keeps them, so a row stays one allocation.
    if (borrowed_ && fresh.size_ <= cap_) {
        std::uninitialized_move(fresh.begin(), fresh.end(), data_);
        size_ = fresh.size_;
        fresh.clear();
        return;
    }
    Free();
    Take(fresh);
}

void Array::swap(Array& o) noexcept {
    // With a borrowed side, three moves through MoveFrom let each side keep its own block where
    // the values fit.
    if (!borrowed_ && !o.borrowed_) {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        const std::uint32_t c = cap_;
        cap_ = o.cap_;
        o.cap_ = c;
        return;
    }
    Array t(std::move(*this));
    MoveFrom(o);
    o.MoveFrom(t);
}

}  // namespace rt
