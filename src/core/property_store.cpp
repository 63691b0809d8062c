#include "core/property_store.hpp"

#include <algorithm>

namespace qm {
namespace {

auto* find_record(auto& records, uint32_t id) {
    const auto record = std::ranges::find_if(records, [&](const auto& candidate) { return candidate.id == id; });
    return record == records.end() || id == tsmp_store::thread_record ? nullptr : &*record;
}

auto* find_item(auto* record, uint16_t key) {
    using item_pointer = decltype(&record->items.front().second);
    if (!record) return item_pointer{};
    const auto item = std::ranges::find_if(record->items, [&](const auto& entry) { return entry.first == key; });
    return item == record->items.end() ? item_pointer{} : &item->second;
}

}  // namespace

uint32_t tsmp_store::smallest_free_id(uint32_t first_id) const {
    std::vector<uint32_t> ids = record_ids();
    std::ranges::sort(ids);
    uint32_t candidate = first_id;
    for (const uint32_t id : ids) {
        if (id == candidate && candidate != thread_record) ++candidate;
    }
    return candidate;
}

uint32_t tsmp_store::record_new(uint32_t first_id) {
    const std::scoped_lock lock(mutex_);
    const uint32_t id = smallest_free_id(first_id);
    if (id != thread_record) records_.push_back({id, {}});
    return id;
}

void tsmp_store::record_delete(uint32_t id) {
    const std::scoped_lock lock(mutex_);
    if (tsmp_record* record = find_record(records_, id)) {
        std::swap(*record, records_.back());
        records_.pop_back();
    }
}

std::vector<uint32_t> tsmp_store::record_ids() const {
    const std::scoped_lock lock(mutex_);
    std::vector<uint32_t> ids(records_.size());
    std::ranges::transform(records_, ids.begin(), &tsmp_record::id);
    return ids;
}

void tsmp_store::clear() {
    const std::scoped_lock lock(mutex_);
    records_.clear();
}

std::any tsmp_store::copy_item(uint32_t id, uint16_t key) const {
    const std::scoped_lock lock(mutex_);
    const std::any* item = find_item(find_record(records_, id), key);
    return item ? *item : std::any();
}

std::any tsmp_store::take_item(uint32_t id, uint16_t key) {
    const std::scoped_lock lock(mutex_);
    std::any* item = find_item(find_record(records_, id), key);
    return item ? std::exchange(*item, std::any()) : std::any();
}

void tsmp_store::set_items(uint32_t id, std::span<std::pair<uint16_t, std::any>> items) {
    const std::scoped_lock lock(mutex_);
    // All the room is made before anything changes, and what follows cannot fail.
    tsmp_record* found = find_record(records_, id);
    tsmp_record added{!found && id == thread_record ? smallest_free_id(0) : id, {}};
    tsmp_record& record = found ? *found : added;
    const auto missing =
        std::ranges::count_if(items, [&](const auto& item) { return !find_item(&record, item.first); });
    record.items.reserve(record.items.size() + static_cast<size_t>(missing));

    for (auto& [key, value] : items) {
        if (std::any* item = find_item(&record, key)) {
            *item = std::move(value);
        } else {
            record.items.emplace_back(key, std::move(value));
        }
    }
    // A record moves without throwing, so a failed push leaves the records as they were.
    if (!found) records_.push_back(std::move(added));
}

}  // namespace qm
