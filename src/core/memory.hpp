// Tagged memory: every block belongs to a tag, and a tag can be freed as a whole. Blocks above 1,024 bytes come from
// the caller's allocator when one is registered. Nothing here pushes an error.
//
// Library code holds its memory through core/buffer.hpp; these functions are for owners and for add-on modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace qm {

enum class mem_tag : uint32_t { none = 0 };

/// No block is larger in any build, so every size and offset within one fits an int32_t.
inline constexpr uint64_t max_block_size = INT32_MAX;

enum class fill { zeros, none };

/// A tag that has no blocks.
mem_tag mem_unique_tag_get();

/// Null when memory runs out or the size exceeds max_block_size. `finalize` is called on the block before it is freed.
void* mem_alloc(mem_tag tag, uint64_t size, fill contents = fill::none, void (*finalize)(void*) = nullptr);

/// Null when the block is not found or memory runs out; the old block is then untouched.
void* mem_realloc(mem_tag tag, void* address, uint64_t size);

/// False when the tag has no such block.
bool mem_free(mem_tag tag, void* address);

/// Moves a block to another tag. False, with nothing changed, when it is not found or memory runs out.
bool mem_retag(mem_tag from, void* address, mem_tag to);

/// Gives a large block up without freeing it, for the caller of the library to own. False for any other block.
bool mem_forget(mem_tag tag, void* address);

/// The number of blocks freed, or -1 when the tag has none.
int32_t mem_free_all(mem_tag tag);

/// The last step of detach. Blocks from the caller's allocator are left to the caller, whose code may be gone.
void mem_free_every_tag();

/// For tests of the paths that run out of memory: the allocation or growth with this number, counted from 1 after the
/// call, fails as if memory had run out, whatever the block's size; with 0, none does. Gives how many were asked for
/// since the previous call.
int32_t mem_refuse_allocation(int32_t number);

/// Makes an object that is destroyed when its block or its tag is freed. Null when memory runs out.
template <class T, class... Arguments>
T* mem_new(mem_tag tag, Arguments&&... arguments) noexcept {
    void* place = mem_alloc(tag, sizeof(T), fill::none, [](void* object) { static_cast<T*>(object)->~T(); });
    return place ? new (place) T(std::forward<Arguments>(arguments)...) : nullptr;
}

}  // namespace qm
