#pragma once

#include <any>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace qm {

/// A small keyed store that other layers attach to an object: the display groups of an image, the callbacks of a
/// multi-page image. It holds records by id, and in each record items of any copyable type by key; an item's
/// destructor releases what it owns. Every operation is atomic.
class tsmp_store {
public:
    /// Stands for the record bound to the calling thread. None ever is, so a read under this id finds nothing and every
    /// write makes a new record under the smallest free id.
    static constexpr uint32_t thread_record = 0xFFFFFFFF;

    /// Adds an empty record under the smallest free id from `first_id` on and returns that id, or thread_record when
    /// none is free.
    uint32_t record_new(uint32_t first_id);

    /// The last record takes the place of the deleted one.
    void record_delete(uint32_t id);

    /// In the order of the records.
    std::vector<uint32_t> record_ids() const;

    void clear();

    template <class T>
    std::optional<T> item_get(uint32_t id, uint16_t key) const {
        return unwrap<T>(copy_item(id, key));
    }

    /// Adds the record and the item as needed. When memory runs out, the store stays as it was.
    template <class T>
    void item_set(uint32_t id, uint16_t key, T value) {
        std::pair<uint16_t, std::any> items[] = {{key, std::any(std::move(value))}};
        set_items(id, items);
    }

    /// Sets two items of one record at once: when either cannot be stored, neither changes.
    template <class T, class U>
    void items_set(uint32_t id, uint16_t key, T value, uint16_t other_key, U other_value) {
        std::pair<uint16_t, std::any> items[] = {{key, std::any(std::move(value))},
                                                 {other_key, std::any(std::move(other_value))}};
        set_items(id, items);
    }

    /// Removes an item and hands it to the caller.
    template <class T>
    std::optional<T> item_take(uint32_t id, uint16_t key) {
        return unwrap<T>(take_item(id, key));
    }

private:
    struct tsmp_record {
        uint32_t id;
        std::vector<std::pair<uint16_t, std::any>> items;
    };
    // Adding a record counts on moving the others not to throw.
    static_assert(std::is_nothrow_move_constructible_v<tsmp_record>);

    template <class T>
    static std::optional<T> unwrap(std::any item) {
        T* value = std::any_cast<T>(&item);
        return value ? std::optional<T>(std::move(*value)) : std::nullopt;
    }

    std::any copy_item(uint32_t id, uint16_t key) const;
    std::any take_item(uint32_t id, uint16_t key);
    void set_items(uint32_t id, std::span<std::pair<uint16_t, std::any>> items);
    uint32_t smallest_free_id(uint32_t first_id) const;

    mutable std::recursive_mutex mutex_;
    std::vector<tsmp_record> records_;
};

}  // namespace qm
