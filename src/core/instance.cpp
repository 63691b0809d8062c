/*
 * Holds whether the library is attached, its module handle, and a table of pointers under numeric
 * keys. Library code enters its own records directly, while add-on modules insert, look up and
 * remove entries through the three exports, which take the lock and answer with slot codes. The
 * table does not own what its pointers refer to.
 */
#include "core/instance.hpp"

#include <mutex>
#include <new>
#include <unordered_map>

#include "core/frame.hpp"
#include "core/per_process.hpp"
#include "quillmark/module/core.h"

namespace qm {
namespace {

struct inst_process_record {
    bool attached = false;
    void* module_handle = nullptr;
    std::mutex mutex;
    std::unordered_map<uint32_t, void*> slots;
};

inst_process_record& instance() { return per_process<inst_process_record>(); }

}  // namespace

bool inst_process_add(void* module_handle) {
    // The exchange sets the flag and gives its old value, so a second attach returns false and
    // leaves the first handle in place.
    if (std::exchange(instance().attached, true)) return false;
    instance().module_handle = module_handle;
    return true;
}

void inst_process_remove() {
    instance().attached = false;
    instance().module_handle = nullptr;
    // Swapping with a temporary also gives back the table's own memory, which clear() may keep.
    std::unordered_map<uint32_t, void*>().swap(instance().slots);
}

void lock_table_create() { inst_slot_claim(slot::locks, &instance().mutex); }

bool inst_process_exists() { return instance().attached; }

void* inst_module_handle_get() { return instance().module_handle; }

// Replaces an entry that is already there, unlike slot_insert, and takes no lock.
void inst_slot_claim(slot key, void* record) { instance().slots[static_cast<uint32_t>(key)] = record; }

void inst_slot_release(slot key) { instance().slots.erase(static_cast<uint32_t>(key)); }

namespace {

// The slot services of add-on modules answer with slot codes, and leave the error stack alone unless an output is
// missing.
int32_t slot_insert(uint32_t key, void* value) {
    // Key 0 stands for a free place, so it counts as taken and is never found.
    if (key == 0) return QM_SLOT_PRESENT;
    const std::scoped_lock lock(instance().mutex);
    try {
        // An existing entry keeps its value; the module learns of it from the code.
        if (!instance().slots.try_emplace(key, value).second) return QM_SLOT_PRESENT;
        return QM_SUCCESS;
    } catch (const std::bad_alloc&) {
        return QM_SLOT_NO_MEMORY;
    }
}

int32_t slot_lookup(uint32_t key, void** value) {
    std::unique_lock lock(instance().mutex);
    const auto found = instance().slots.find(key);
    if (found == instance().slots.end()) return QM_SLOT_ABSENT;
    // Copied before unlocking, since another thread may then erase the entry. The lock goes first
    // because a null `value` pushes an error, whose callback may use the slots again.
    void* const stored = found->second;
    lock.unlock();
    return write_required(value, stored).code();
}

int32_t slot_remove(uint32_t key) {
    const std::scoped_lock lock(instance().mutex);
    // Only the entry goes; the object behind the pointer is left as it is.
    if (instance().slots.erase(key) == 0) return QM_SLOT_ABSENT;
    return QM_SUCCESS;
}

}  // namespace

QM_API int32_t QM_CALL QPb_VF_inst_data_insert(uint32_t key, void* value) { return slot_insert(key, value); }

QM_API int32_t QM_CALL QPb_VF_inst_data_lookup(uint32_t key, void** value) { return slot_lookup(key, value); }

QM_API int32_t QM_CALL QPb_VF_inst_data_remove(uint32_t key) { return slot_remove(key); }

}  // namespace qm
