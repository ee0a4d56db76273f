/*
 * rt::Array is a vector of Value with a 32-bit size and a 31-bit capacity sharing one word with a
 * flag for borrowed cells. Copying, assignment and range insertion all build a separate Array
 * first and then hand it over with MoveFrom or OpenGap, so a source range may lie inside the array
 * being changed. The borrowed flag is set only by InitBorrowed; any relocation clears it, and the
 * array never releases borrowed cells. Indexing, front, back and pop_back are unchecked; only at
 * throws.
 */
#pragma once
// The array a value of kind "A" holds: a growable run of values with the vector's interface.
//
// An array made by Value::NewArray keeps its first cells inside the block that holds the
// array itself (a data set's row is one allocation); it moves them to a buffer of its own
// only when it grows past them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "runtime/value.h"

namespace rt {

class Array {
public:
    using value_type = Value;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Value&;
    using const_reference = const Value&;
    using pointer = Value*;
    using const_pointer = const Value*;
    using iterator = Value*;
    using const_iterator = const Value*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // Holds no buffer and allocates nothing.
    Array() noexcept : data_(nullptr), size_(0), cap_(0), borrowed_(0) {}
    // n default-constructed values.
    explicit Array(size_type n) : Array() { resize(n); }
    Array(size_type n, const Value& v) : Array() { assign(n, v); }
    Array(std::initializer_list<Value> items) : Array() { assign(items.begin(), items.end()); }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    Array(It first, It last) : Array() {
        assign(first, last);
    }
    // Goes through a fresh array, so a copy of a borrowed array always owns its buffer.
    Array(const Array& o) : Array() { assign(o.begin(), o.end()); }
    // From a borrowed array the values move into an owned buffer; the source keeps its block,
    // empty.
    Array(Array&& o) noexcept : Array() { Take(o); }
    Array& operator=(const Array& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    // A borrowed target keeps its block when the source's values fit in it.
    Array& operator=(Array&& o) noexcept {
        if (this != &o) MoveFrom(o);
        return *this;
    }
    Array& operator=(std::initializer_list<Value> items) {
        assign(items.begin(), items.end());
        return *this;
    }
    ~Array() {
        // Values are destroyed here; a borrowed block is left for its owner to release.
        clear();
        Free();
    }

    // Cells inside a block the caller owns (it outlives the array): n values made NIL.
    static void InitBorrowed(Array& a, Value* cells, size_type n) noexcept;

    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return cap_; }
    bool empty() const noexcept { return size_ == 0; }
    // The largest count the 31-bit capacity field can hold.
    size_type max_size() const noexcept { return 0x7fffffff; }
    Value* data() noexcept { return data_; }
    const Value* data() const noexcept { return data_; }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // No bounds check; at() is the checked form.
    Value& operator[](size_type i) noexcept { return data_[i]; }
    const Value& operator[](size_type i) const noexcept { return data_[i]; }
    Value& at(size_type i) {
        if (i >= size_) throw std::out_of_range("rt::Array::at");
        return data_[i];
    }
    const Value& at(size_type i) const {
        if (i >= size_) throw std::out_of_range("rt::Array::at");
        return data_[i];
    }
    Value& front() noexcept { return data_[0]; }
    // Require a non-empty array, as in std::vector.
    Value& back() noexcept { return data_[size_ - 1]; }
    const Value& front() const noexcept { return data_[0]; }
    const Value& back() const noexcept { return data_[size_ - 1]; }

    void reserve(size_type n) {
        // Grows to exactly n, never shrinks; going past a borrowed block moves the values to an
        // owned buffer.
        if (n > cap_) Relocate(n);
    }
    void shrink_to_fit();
    // Keeps the buffer or borrowed block and its capacity.
    void clear() noexcept {
        std::destroy(begin(), end());
        size_ = 0;
    }
    void resize(size_type n) { resize(n, Value()); }
    void resize(size_type n, const Value& v);

    void push_back(const Value& v) { emplace_back(v); }
    void push_back(Value&& v) { emplace_back(std::move(v)); }
    template <class... A>
    Value& emplace_back(A&&... args) {
        // On a full array the value is built before growing, so arguments referring into the array
        // stay valid.
        if (size_ == cap_) return GrowAndEmplace(Value(std::forward<A>(args)...));
        Value* p = ::new (static_cast<void*>(data_ + size_)) Value(std::forward<A>(args)...);
        ++size_;
        return *p;
    }
    void pop_back() noexcept {
        // Requires a non-empty array.
        --size_;
        std::destroy_at(data_ + size_);
    }

    iterator insert(const_iterator pos, const Value& v) { return emplace(pos, v); }
    iterator insert(const_iterator pos, Value&& v) { return emplace(pos, std::move(v)); }
    iterator insert(const_iterator pos, size_type n, const Value& v);
    iterator insert(const_iterator pos, std::initializer_list<Value> items) {
        return insert(pos, items.begin(), items.end());
    }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    iterator insert(const_iterator pos, It first, It last) {
        // Taken before OpenGap, which may reallocate.
        const size_type at = size_type(pos - begin());
        Array tail(first, last);  // first..last may lie in this array
        iterator gap = OpenGap(at, tail.size());
        std::uninitialized_move(tail.begin(), tail.end(), gap);
        return gap;
    }
    template <class... A>
    iterator emplace(const_iterator pos, A&&... args) {
        const size_type at = size_type(pos - begin());
        Value v(std::forward<A>(args)...);  // args may refer into this array
        iterator gap = OpenGap(at, 1);
        ::new (static_cast<void*>(gap)) Value(std::move(v));
        return gap;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last);

    void assign(size_type n, const Value& v);
    void assign(std::initializer_list<Value> items) { assign(items.begin(), items.end()); }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    void assign(It first, It last) {
        Array fresh;  // first..last may lie in this array
        // Forward ranges reserve their exact count once; input iterators grow by doubling as they
        // go.
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>)
            fresh.reserve(size_type(std::distance(first, last)));
        for (; first != last; ++first) fresh.emplace_back(*first);
        MoveFrom(fresh);
    }

    void swap(Array& o) noexcept;
    friend void swap(Array& a, Array& b) noexcept { a.swap(b); }
    // Element-wise with equal sizes; capacity and borrowing do not count.
    friend bool operator==(const Array& a, const Array& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void Relocate(size_type capacity);
    Value& GrowAndEmplace(Value&& v);
    iterator OpenGap(size_type at, size_type n);
    // Takes o's values; borrowed cells are kept when they can hold them (a row keeps its
    // block).
    void MoveFrom(Array& o) noexcept;
    void Take(Array& o) noexcept;
    void Free() noexcept;

    Value* data_;
    // 32 bits, but kept at most max_size() by the capacity it never exceeds.
    std::uint32_t size_;
    // Every store masks with 0x7fffffff to fit the 31-bit field.
    std::uint32_t cap_ : 31;
    std::uint32_t borrowed_ : 1;  // data_ lies in a block owned by someone else
};

}  // namespace rt
