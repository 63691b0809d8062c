// Owners of tagged memory. Whatever grows with an image or a file lives in a buffer, so that the caller's allocator
// sees it and a failure is a value. Standard containers are for small bookkeeping.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "core/memory.hpp"
#include "core/status.hpp"

namespace qm {

/// An array of plain values. It converts to std::span; its memory is aligned for scalars only.
template <class T>
class buffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    buffer() = default;
    buffer(buffer&& other) noexcept { swap(other); }
    buffer& operator=(buffer other) noexcept {
        swap(other);
        return *this;
    }
    ~buffer() {
        if (data_) mem_free(tag_, data_);
    }

    /// `count` zeroed elements, or a failure with `error` and the size. Any count is safe, a negative one included.
    static Result<buffer> create(int64_t count, int32_t error = QM_ERR_NO_MEMORY,
                                 std::source_location where = std::source_location::current()) {
        buffer result;
        QM_TRY(result.resize(count, error, where));
        return result;
    }

    static Result<buffer> copy_of(std::span<const T> values,
                                  std::source_location where = std::source_location::current()) {
        auto result = QM_TRY(create(std::ssize(values), QM_ERR_NO_MEMORY, where));
        std::ranges::copy(values, result.begin());
        return result;
    }

    /// Keeps the elements that still fit and zeroes the new ones. A failure leaves the buffer as it was.
    Status resize(int64_t count, int32_t error = QM_ERR_NO_MEMORY,
                  std::source_location where = std::source_location::current()) {
        const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
        const bool is_possible = static_cast<uint64_t>(count) <= max_block_size;
        void* block = !is_possible ? nullptr : data_ ? grown(bytes) : first_block(bytes);
        if (!block) return fail(error, bytes, 0, nullptr, where);
        data_ = static_cast<T*>(block);
        size_ = static_cast<size_t>(count);
        return {};
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    std::span<T> span() { return {data_, size_}; }
    std::span<const T> span() const { return {data_, size_}; }

    T& operator[](size_t index) { return span()[index]; }
    const T& operator[](size_t index) const { return span()[index]; }

    void swap(buffer& other) noexcept {
        std::swap(tag_, other.tag_);
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

private:
    void* first_block(uint64_t bytes) {
        tag_ = mem_unique_tag_get();
        return mem_alloc(tag_, bytes, fill::zeros);
    }

    void* grown(uint64_t bytes) {
        auto* block = static_cast<std::byte*>(mem_realloc(tag_, data_, bytes));
        const size_t kept = size_ * sizeof(T);
        if (block && bytes > kept) std::memset(block + kept, 0, static_cast<size_t>(bytes) - kept);
        return block;
    }

    mem_tag tag_ = mem_tag::none;
    T* data_ = nullptr;
    size_t size_ = 0;
};

/// A tag that is freed with all its blocks at the end of its scope: for memory handed to or taken from a module.
class scoped_tag {
public:
    scoped_tag() = default;
    scoped_tag(const scoped_tag&) = delete;
    scoped_tag& operator=(const scoped_tag&) = delete;
    ~scoped_tag() { mem_free_all(tag_); }

    mem_tag get() const { return tag_; }

private:
    mem_tag tag_ = mem_unique_tag_get();
};

}  // namespace qm
