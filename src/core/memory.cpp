/*
 * Allocates, resizes and frees blocks, and records each under its tag with the means to free it.
 * Small blocks come from malloc, large ones from the caller's callbacks or, without those, from
 * the OS. A table behind one lock maps tags to blocks; the functions take an entry out or copy it,
 * and do the slow or foreign work after the lock is released. Finalizers can therefore call these
 * functions themselves.
 */
#include "core/memory.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/per_process.hpp"
#include "core/settings.hpp"
#include "os/global_memory.hpp"
#include "quillmark/module/core.h"

namespace qm {
namespace {

constexpr size_t largest_small_block = 1024;
// A small block may grow to this size and stay in malloc's memory: one made with 500 bytes and
// grown to 2,000 is resized by realloc.
constexpr size_t largest_grown_small_block = 65535;
constexpr uint32_t tag_marker = 1U << 28;

/// Where a block came from, and so how it is resized and freed.
struct block_entry {
    size_t size = 0;
    // Tells the origin, not the present size: a large block resized to 10 bytes in place stays
    // large.
    bool is_large = false;
    // Kept per block, so changing the setting later cannot send a block to an allocator that did
    // not make it.
    memory_callbacks callbacks;  // those in force when a large block was allocated
    void (*finalize)(void*) = nullptr;

    static block_entry for_size(size_t size) {
        // 1,024 bytes is still small; 1,025 is large.
        const bool is_large = size > largest_small_block;
        return {size, is_large, is_large ? settings.memory : memory_callbacks{}};
    }

    void* allocate(fill contents) const {
        if (is_large && !callbacks.allocate) return OS_global_alloc(size, contents == fill::zeros);
        // At least one byte is asked for, since malloc(0) may give null, which would look like a
        // lack of memory. The cast loses nothing, as mem_alloc and mem_realloc refuse sizes above
        // max_block_size.
        void* address =
            is_large ? callbacks.allocate(static_cast<uint32_t>(size)) : std::malloc(std::max<size_t>(size, 1));
        if (address && contents == fill::zeros) std::memset(address, 0, size);
        return address;
    }

    /// False when the block has to be copied to another kind of memory, or its allocator cannot resize.
    bool can_resize_to(size_t new_size) const {
        return is_large ? callbacks.reallocate || !callbacks.allocate : new_size <= largest_grown_small_block;
    }

    void* resize(void* address, size_t new_size) const {
        // realloc with size 0 may free the block and give null, which the caller would take for a
        // failure.
        new_size = std::max<size_t>(new_size, 1);
        if (!is_large) return std::realloc(address, new_size);
        if (callbacks.reallocate) return callbacks.reallocate(address, static_cast<uint32_t>(new_size));
        return OS_global_realloc(address, new_size);
    }

    void release(void* address) const {
        if (!is_large) return std::free(address);
        if (callbacks.release) return callbacks.release(address);
        OS_global_free(address);
    }
};

using block_map = std::unordered_map<void*, block_entry>;
using tag_map = std::unordered_map<mem_tag, block_map>;

/// The blocks of every tag. Its lock is never held while a block is allocated, finalized or freed.
class mem_tag_table {
public:
    mem_tag unused_tag() {
        const std::scoped_lock lock(mutex_);
        for (;;) {
            // The first tag is 268435456, the next 268435457. The marker bit keeps the tag from
            // ever being 0. The tag is not reserved, but counts as used once a block is added.
            const mem_tag tag{counter_++ | tag_marker};
            if (!tags_.contains(tag)) return tag;
        }
    }

    bool add(mem_tag tag, void* address, const block_entry& entry) {
        const std::scoped_lock lock(mutex_);
        try {
            tags_[tag].emplace(address, entry);
            return true;
        } catch (const std::bad_alloc&) {
            // `tags_[tag]` may have made an empty map before memory ran out. If it made none, the
            // iterator is the end, which erase_if_empty accepts.
            erase_if_empty(tags_.find(tag));
            return false;
        }
    }

    // Gives a copy, because a reference into the table could go stale once the lock is released.
    std::optional<block_entry> find(mem_tag tag, void* address) {
        const std::scoped_lock lock(mutex_);
        const auto blocks = tags_.find(tag);
        if (blocks == tags_.end()) return std::nullopt;
        const auto block = blocks->second.find(address);
        return block == blocks->second.end() ? std::nullopt : std::optional(block->second);
    }

    /// Gives a recorded block a new address and entry. It needs no memory, so it cannot fail.
    void update(mem_tag tag, void* address, void* new_address, const block_entry& entry) {
        const std::scoped_lock lock(mutex_);
        // The block must still be recorded under `tag`; at() throws for an unknown tag.
        block_map& blocks = tags_.at(tag);
        // A key cannot be changed inside the map, so the node is taken out, altered and put back.
        auto node = blocks.extract(address);
        node.key() = new_address;
        node.mapped() = entry;
        blocks.insert(std::move(node));
    }

    std::optional<block_entry> remove(mem_tag tag, void* address) {
        const std::scoped_lock lock(mutex_);
        const auto blocks = tags_.find(tag);
        if (blocks == tags_.end()) return std::nullopt;
        // The node owns the entry, so it stays valid when the next line erases the emptied map.
        const auto node = blocks->second.extract(address);
        erase_if_empty(blocks);
        return node ? std::optional(node.mapped()) : std::nullopt;
    }

    block_map remove_all(mem_tag tag) {
        const std::scoped_lock lock(mutex_);
        auto node = tags_.extract(tag);
        return node ? std::move(node.mapped()) : block_map();
    }

    tag_map remove_every_tag() {
        const std::scoped_lock lock(mutex_);
        return std::exchange(tags_, tag_map());
    }

private:
    // Keeps the rule that a tag in the table has at least one block, on which unused_tag relies.
    void erase_if_empty(tag_map::iterator blocks) {
        if (blocks != tags_.end() && blocks->second.empty()) tags_.erase(blocks);
    }

    std::mutex mutex_;
    uint32_t counter_ = 0;
    tag_map tags_;
};

mem_tag_table& table() { return per_process<mem_tag_table>(); }

// Runs as a pass of its own before anything is released, so a finalizer can still reach other
// blocks of the group. The order within a tag is unspecified.
void finalize_all(const block_map& blocks) {
    for (const auto& [address, entry] : blocks) {
        if (entry.finalize) entry.finalize(address);
    }
}

/// The allocations since mem_refuse_allocation was last called, and the one that it refuses.
std::atomic<int32_t> allocation_count = 0;
std::atomic<int32_t> refused_allocation = 0;

bool is_refused() {
    const int32_t refused = refused_allocation.load(std::memory_order_relaxed);
    // Counts even when nothing is to be refused. After mem_refuse_allocation(3), calls 1 and 2
    // pass, call 3 fails and call 4 passes again.
    const int32_t number = allocation_count.fetch_add(1, std::memory_order_relaxed) + 1;
    return refused != 0 && number == refused;
}

}  // namespace

int32_t mem_refuse_allocation(int32_t number) {
    const int32_t count = allocation_count.exchange(0);
    refused_allocation = number;
    return count;
}

mem_tag mem_unique_tag_get() { return table().unused_tag(); }

void* mem_alloc(mem_tag tag, uint64_t size, fill contents, void (*finalize)(void*)) {
    // A size above the limit returns before is_refused runs, so it is not counted.
    if (size > max_block_size || is_refused()) return nullptr;
    block_entry entry = block_entry::for_size(static_cast<size_t>(size));
    entry.finalize = finalize;

    void* address = entry.allocate(contents);
    // Returns here both for a failed allocation, with null, and for a recorded block.
    if (!address || table().add(tag, address, entry)) return address;
    // The table had no room for the entry, and an unrecorded block could never be freed by tag.
    // The finalizer is not run, as the block holds no object yet.
    entry.release(address);
    return nullptr;
}

void* mem_realloc(mem_tag tag, void* address, uint64_t size) {
    const auto old_entry = table().find(tag, address);
    if (!old_entry || size > max_block_size || is_refused()) return nullptr;

    block_entry entry = *old_entry;
    entry.size = static_cast<size_t>(size);
    void* moved = nullptr;
    // False, for instance, when a malloc block of 1,000 bytes is to grow to 70,000: it then moves
    // to a new large block, and 1,000 bytes are copied.
    if (entry.can_resize_to(entry.size)) {
        moved = entry.resize(address, entry.size);
        if (!moved) return nullptr;
    } else {
        entry = block_entry::for_size(entry.size);
        moved = entry.allocate(fill::none);
        if (!moved) return nullptr;
        std::memcpy(moved, address, std::min(entry.size, old_entry->size));
        // Freed through the old entry, since `entry` now describes the new block and may name
        // another allocator.
        old_entry->release(address);
    }
    table().update(tag, address, moved, entry);
    return moved;
}

bool mem_free(mem_tag tag, void* address) {
    // Removing the entry first means that a second call for the same address finds nothing and
    // returns false.
    const auto entry = table().remove(tag, address);
    if (!entry) return false;
    if (entry->finalize) entry->finalize(address);
    entry->release(address);
    return true;
}

bool mem_retag(mem_tag from, void* address, mem_tag to) {
    const auto entry = table().find(from, address);
    // Adding before removing leaves the old entry intact if memory runs out. Equal tags are
    // answered early, because the removal would otherwise drop the only entry.
    return entry && (from == to || (table().add(to, address, *entry) && table().remove(from, address)));
}

bool mem_forget(mem_tag tag, void* address) {
    const auto entry = table().find(tag, address);
    // Small blocks are refused because they come from the library's malloc. The finalizer is not
    // run.
    return entry && entry->is_large && table().remove(tag, address);
}

int32_t mem_free_all(mem_tag tag) {
    const block_map blocks = table().remove_all(tag);
    // The blocks have already left the table, so whatever a finalizer allocates under this tag is
    // a new entry and outlives this call.
    finalize_all(blocks);
    for (const auto& [address, entry] : blocks) entry.release(address);
    return blocks.empty() ? -1 : static_cast<int32_t>(blocks.size());
}

void mem_free_every_tag() {
    // The table is emptied first, so an object that frees its own blocks while it is finalized finds none.
    const tag_map tags = table().remove_every_tag();
    // Objects of all tags are finalized before any block is released, so they may refer to blocks
    // of other tags.
    for (const auto& [tag, blocks] : tags) finalize_all(blocks);
    for (const auto& [tag, blocks] : tags) {
        for (const auto& [address, entry] : blocks) {
            if (!entry.callbacks.allocate && !entry.callbacks.release) entry.release(address);
        }
    }
}

QM_API uint32_t QM_CALL QPb_VF_mem_unique_tag_get() { return static_cast<uint32_t>(mem_unique_tag_get()); }

QM_API void* QM_CALL QPb_VF_mem_alloc(uint32_t tag, uint32_t size) { return mem_alloc(mem_tag{tag}, size); }

QM_API void* QM_CALL QPb_VF_mem_realloc(uint32_t tag, void* address, uint32_t size) {
    return mem_realloc(mem_tag{tag}, address, size);
}

// Null means freed; the unchanged address means that the tag has no such block.
QM_API void* QM_CALL QPb_VF_mem_free(uint32_t tag, void* address) {
    return mem_free(mem_tag{tag}, address) ? nullptr : address;
}

QM_API int32_t QM_CALL QPb_VF_mem_free_all(uint32_t tag) { return mem_free_all(mem_tag{tag}); }

}  // namespace qm
