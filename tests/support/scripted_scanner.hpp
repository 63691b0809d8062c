// The scripted scanner from a test's side: installs the scripted source manager where the library looks for the
// system's one, holds it loaded so that its script and record outlive the library's sessions, and reaches its control
// functions.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/images.hpp"
#include "support/scanner/script.hpp"

namespace qm::test {

/// The manager's file in the Windows folder, where both the 32-bit and the 64-bit library look for it.
std::string scripted_manager_path();

class scripted_scanner {
public:
    /// Installs the manager of this build once per process, loads it and resets its script.
    scripted_scanner();
    ~scripted_scanner();
    scripted_scanner(const scripted_scanner&) = delete;
    scripted_scanner& operator=(const scripted_scanner&) = delete;

    /// Back to the default script, with an empty record.
    void reset() const { reset_(); }
    void set(scripted::key which, int64_t value) const { set_(which, value); }
    int32_t add_source(const char* product_name) const { return source_add_(product_name); }
    void clear_sources() const { source_add_(nullptr); }
    void define(const scripted::capability& defined) const { capability_(&defined); }
    void remove(uint16_t cap) const { capability_remove_(cap); }
    scripted::capability capability(uint16_t cap) const;
    uint32_t current(uint16_t cap) const { return scripted::current_value(capability(cap)); }
    void fail(const scripted::failure& rule) const { failure_(&rule); }
    void page_data(int32_t page, const byte_vector& bytes) const {
        page_data_(page, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::vector<scripted::call> calls() const;
    /// The calls of one triplet.
    std::vector<scripted::call> calls(uint32_t group, uint16_t data, uint16_t message) const;
    int32_t state() const { return state_(); }
    scripted::TW_IDENTITY application() const;

    /// The manager's own entry, for tests that speak the protocol themselves.
    using entry_function = uint16_t(__stdcall*)(scripted::TW_IDENTITY*, scripted::TW_IDENTITY*, uint32_t, uint16_t,
                                                uint16_t, void*);
    entry_function entry() const { return entry_; }

    /// Drops this reference to the manager. True when no other is left, so that whoever else loaded it freed it.
    bool release();

private:
    HMODULE module_ = nullptr;
    entry_function entry_ = nullptr;
    scripted::reset_function reset_ = nullptr;
    scripted::set_function set_ = nullptr;
    scripted::source_add_function source_add_ = nullptr;
    scripted::capability_function capability_ = nullptr;
    scripted::capability_remove_function capability_remove_ = nullptr;
    scripted::capability_get_function capability_get_ = nullptr;
    scripted::failure_function failure_ = nullptr;
    scripted::page_data_function page_data_ = nullptr;
    scripted::call_count_function call_count_ = nullptr;
    scripted::call_get_function call_get_ = nullptr;
    scripted::state_function state_ = nullptr;
    scripted::identity_function application_ = nullptr;
};

}  // namespace qm::test
