// The scripted source manager: DSM_Entry, which checks every call against the session's state, answers the manager's
// own triplets, hands the rest to the open source, and records each call.
#include <algorithm>
#include <cstring>

#include "support/scanner/session.hpp"

namespace scripted {
namespace {

/// Where a triplet may be sent, and in which states.
struct triplet_rule {
    // These three numbers form the lookup key, and rule_of needs each of them to match.
    TW_UINT32 group;
    TW_UINT16 data, message;
    // True makes admit compare the destination with the open source, and makes DSM_Entry record
    // the call under that source.
    bool to_source;
    // Both ends belong to the range. The check in admit uses plain comparisons, so the session's
    // states must stay numbered in the order in which a session climbs through them.
    int32_t first, last;
};

// A triplet that has no row here is refused with TWCC_BADPROTOCOL. The handlers rely on this: the
// final branches of identity_call and perform take whatever the table still lets through, so a new
// row also needs a branch there. MSG_CLOSEDS, for example, is admitted in source_open alone, so an
// enabled source must be disabled before it can be closed.
constexpr triplet_rule triplet_rules[] = {
    {DG_CONTROL, DAT_PARENT, MSG_OPENDSM, false, manager_loaded, manager_loaded},
    {DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, false, manager_open, manager_open},
    {DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, false, manager_open, transferring},
    {DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, false, manager_open, transferring},
    {DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, false, manager_open, transferring},
    {DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, false, manager_open, transferring},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, false, manager_open, manager_open},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, false, source_open, source_open},
    {DG_CONTROL, DAT_STATUS, MSG_GET, false, manager_loaded, transferring},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, true, source_open, transferring},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, true, source_open, transferring},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, true, source_open, transferring},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, true, source_open, source_open},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, true, source_open, source_open},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, true, source_open, source_open},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, true, source_enabled, source_enabled},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, true, source_enabled, transferring},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, true, source_open, transferring},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, true, transfer_ready, transferring},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, true, transfer_ready, transfer_ready},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, true, source_open, transfer_ready},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, true, source_open, transfer_ready},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, true, source_open, transfer_ready},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, true, transfer_ready, transferring},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, true, source_open, transfer_ready},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, true, source_open, source_open},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, true, transfer_ready, transfer_ready},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, true, transfer_ready, transferring},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, true, transfer_ready, transfer_ready},
    {DG_IMAGE, DAT_PALETTE8, MSG_GET, true, source_open, transfer_ready},
};

// The first row with the same key wins. The result points to storage that lasts for the whole
// program, so callers may keep it, and it is null for an unknown triplet.
const triplet_rule* rule_of(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, bool addressed) {
    for (const triplet_rule& rule : triplet_rules) {
        if (rule.group != group || rule.data != data || rule.message != message) continue;
        // The status may be asked of the manager or of a source.
        if (data == DAT_STATUS && addressed) {
            // Asking a source for its status needs an open source, so this rule starts at
            // source_open, while the row in the table starts at manager_loaded. It is static
            // because its address is returned.
            static constexpr triplet_rule source_status{DG_CONTROL, DAT_STATUS,  MSG_GET,
                                                        true,       source_open, transferring};
            return &source_status;
        }
        return &rule;
    }
    return nullptr;
}

// The size must be at least 1. Longer text is cut: a field of 34 characters keeps 33 and the
// closing zero, which strncpy alone would not write. Shorter text is padded with zeros, so no old
// characters remain behind it.
void copy_text(char* target, size_t size, const char* text) {
    std::strncpy(target, text, size - 1);
    target[size - 1] = 0;
}

// The Id stays 0 here. Whoever adds the identity to the session's list gives it a number
// afterwards.
TW_IDENTITY source_identity(const char* product_name) {
    TW_IDENTITY identity{};
    identity.Version = {1, 0, TWLG_USA, TWCY_USA, "Scripted 1.0"};
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 9;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copy_text(identity.Manufacturer, sizeof identity.Manufacturer, "Scripted devices");
    copy_text(identity.ProductFamily, sizeof identity.ProductFamily, "Scripted scanners");
    copy_text(identity.ProductName, sizeof identity.ProductName, product_name);
    return identity;
}

/// A scripted failure that this call triggers, if any.
const failure* triggered_failure(session& s, TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_UINT16 cap) {
    // The loop runs by index because failures and failure_matches are parallel lists, in which
    // entry i of one counts the matches of entry i of the other.
    for (size_t i = 0; i < s.failures.size(); ++i) {
        const failure& rule = s.failures[i];
        if (rule.group != group || rule.data != data || rule.message != message) continue;
        // A rule whose cap is 0 applies to the triplet whatever capability the call names.
        if (rule.cap != 0 && rule.cap != cap) continue;
        // A match is counted even when the rule does not fire yet. A rule that fires ends the
        // search, so rules behind it do not count that call.
        const int32_t match = ++s.failure_matches[i];
        // Matches are counted from 1. With nth 2 and times 1, the first match passes, the second
        // fires (2 >= 2 and 2 < 3) and the third passes again. A negative times keeps the rule
        // firing from the nth match on.
        if (match >= rule.nth && (rule.times < 0 || match < rule.nth + rule.times)) return &rule;
    }
    return nullptr;
}

// The application gets its Id before the identity is copied into the session, because admit
// compares later calls with that stored copy. Each opening hands out a new number, so an identity
// kept from an earlier opening no longer matches.
answer open_manager(session& s, TW_IDENTITY& origin, void* data, call& record) {
    const HWND window = *static_cast<HWND*>(data);
    record.handle = reinterpret_cast<uintptr_t>(window);
    origin.Id = s.next_id++;
    s.application = origin;
    copy_text(record.text, sizeof record.text, origin.ProductName);
    s.state = manager_open;
    return {};
}

// Only the state goes back. The stored application identity remains, so scripted_application can
// still report it after the manager is closed.
answer close_manager(session& s, void* data, call& record) {
    record.handle = reinterpret_cast<uintptr_t>(*static_cast<HWND*>(data));
    s.state = manager_loaded;
    return {};
}

// The comparison is exact, including case. Of two sources with the same name the first is found,
// and -1 means none.
int32_t source_named(const session& s, const char* name) {
    for (size_t i = 0; i < s.sources.size(); ++i)
        if (std::strcmp(s.sources[i].identity.ProductName, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

// Default, listing and selection share this range check, so a negative or too large index, or an
// empty list, gives TWCC_NODS and leaves the target as it was.
answer give_source(const session& s, int32_t index, TW_IDENTITY& target, call& record) {
    if (index < 0 || static_cast<size_t>(index) >= s.sources.size()) return failed(TWCC_NODS);
    target = s.sources[static_cast<size_t>(index)].identity;
    copy_text(record.text, sizeof record.text, target.ProductName);
    return {};
}

answer open_source(session& s, TW_IDENTITY& wanted, call& record) {
    // The name is noted before the search, so the record of a failed opening still shows what was
    // asked for. After a successful search the name that was found replaces it, which matters when
    // the request was empty.
    copy_text(record.text, sizeof record.text, wanted.ProductName);
    // An empty name asks for the default source.
    const int32_t index = wanted.ProductName[0] == 0 ? static_cast<int32_t>(s.get(key::default_source))
                                                     : source_named(s, wanted.ProductName);
    if (index < 0 || static_cast<size_t>(index) >= s.sources.size()) return failed(TWCC_NODS);
    // The caller's identity is overwritten as a whole, including the Id. The application must pass
    // that Id as the destination of later calls, or admit refuses them with TWCC_BADDEST.
    wanted = s.sources[static_cast<size_t>(index)].identity;
    copy_text(record.text, sizeof record.text, wanted.ProductName);
    s.open_source = index;
    // The sheets are filled up at each opening, so a change of the pages setting has no effect on
    // this count until a source is opened again.
    s.sheets = static_cast<int32_t>(s.get(key::pages));
    s.state = source_open;
    return {};
}

answer close_source(session& s, const TW_IDENTITY& named) {
    // MSG_CLOSEDS is marked as the manager's own call, so admit does not compare the source's Id,
    // and the comparison has to happen here.
    if (named.Id != s.sources[static_cast<size_t>(s.open_source)].identity.Id) return failed(TWCC_BADDEST);
    s.open_source = -1;
    s.state = manager_open;
    return {};
}

// MSG_GETFIRST and MSG_GETNEXT share the cursor s.listed. With two sources, MSG_GETFIRST gives
// index 0, MSG_GETNEXT gives index 1, and another MSG_GETNEXT finds the cursor at 2 and returns
// TWRC_ENDOFLIST. With no sources, MSG_GETFIRST already ends the list.
answer identity_call(session& s, TW_UINT16 message, TW_IDENTITY& identity, call& record) {
    switch (message) {
        case MSG_GETDEFAULT: return give_source(s, static_cast<int32_t>(s.get(key::default_source)), identity, record);
        case MSG_GETFIRST: s.listed = 0; [[fallthrough]];
        case MSG_GETNEXT:
            if (s.listed >= s.sources.size()) return {TWRC_ENDOFLIST, TWCC_SUCCESS};
            return give_source(s, static_cast<int32_t>(s.listed++), identity, record);
        case MSG_USERSELECT: {
            const auto chosen = static_cast<int32_t>(s.get(key::select_answer));
            // An answer of -1 plays a user who cancels, which is not a failure and leaves the
            // default alone. Other indexes outside the list fail with TWCC_NODS in give_source.
            if (chosen == -1) return {TWRC_CANCEL, TWCC_SUCCESS};
            // As managers do, the choice becomes the default.
            const answer given = give_source(s, chosen, identity, record);
            // The default moves only after success, so an answer outside the list cannot become
            // the source that an empty name opens.
            if (given.result == TWRC_SUCCESS) s.settings[key::default_source] = chosen;
            return given;
        }
        case MSG_OPENDS: return open_source(s, identity, record);
        default: return close_source(s, identity);
    }
}

answer enable(session& s, const TW_USERINTERFACE& ui, call& record) {
    record.value = ui.ShowUI;
    record.extra = ui.ModalUI;
    record.handle = reinterpret_cast<uintptr_t>(ui.hParent);
    s.pending = page_count_at_enable(s);
    s.page = 0;
    s.state = source_enabled;

    // Post through the thread's queue, which the application's loop reads whether or not it has a window.
    MSG peek;
    // Looking at the queue without removing anything makes Windows create it if the thread has
    // none yet. Without a queue PostThreadMessageA would fail and the first event would be lost.
    PeekMessageA(&peek, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    const auto first = static_cast<event>(s.get(key::first_event));
    if (first == event::quit) {
        // The loop receives WM_QUIT with the scripted code instead of an event from the source,
        // while the source stays enabled.
        PostQuitMessage(static_cast<int>(s.get(key::quit_code)));
    } else if (first != event::silence) {
        // The event travels as the LPARAM of a thread message, which has no window. For
        // event::silence nothing is posted, but the watchdog below is started all the same.
        PostThreadMessageA(GetCurrentThreadId(), WM_APP + 0x5c1, 0x5c1, static_cast<LPARAM>(first));
    }
    start_watchdog(s);
    return {};
}

answer pending_call(session& s, TW_UINT16 message, TW_PENDINGXFERS& pending, call& record) {
    if (message == MSG_ENDXFER) {
        end_page(s);
    } else if (message == MSG_RESET) {
        s.pending = 0;
    }
    // Asking for the count changes nothing. Ending or resetting a transfer makes the source ready
    // for the next page if one is pending, and otherwise takes it back to enabled, which is the
    // state that MSG_DISABLEDS requires.
    if (message != MSG_GET) s.state = s.pending > 0 ? transfer_ready : source_enabled;
    // With pending_unknown set, two remaining pages are reported as 0xffff, but zero is still
    // reported as 0, so the application can see the end.
    pending.Count = static_cast<TW_UINT16>(s.pending > 0 && s.get(key::pending_unknown) != 0 ? 0xffff : s.pending);
    pending.Reserved = 0;
    record.value = pending.Count;
    return {};
}

answer file_setup_call(session& s, TW_UINT16 message, TW_SETUPFILEXFER& setup, call& record) {
    if (message == MSG_SET) {
        s.file = setup;
        // The name comes from the application and may fill the whole field, so the stored copy is
        // closed before copy_text reads it.
        s.file.FileName[sizeof s.file.FileName - 1] = 0;
    } else {
        setup = s.file;
    }
    copy_text(record.text, sizeof record.text, s.file.FileName);
    record.extra = s.file.Format;
    return {};
}

answer layout_call(session& s, TW_UINT16 message, TW_IMAGELAYOUT& layout) {
    if (message == MSG_SET) {
        s.layout = layout;
    } else {
        layout = s.layout;
    }
    return {};
}

// Reading a condition also clears it, so a second status call in a row reports TWCC_SUCCESS. The
// manager and the source keep separate conditions, and reading one leaves the other.
answer status_call(session& s, bool of_source, TW_STATUS& status) {
    TW_UINT16& condition = of_source ? s.source_condition : s.manager_condition;
    status = {condition, 0};
    condition = TWCC_SUCCESS;
    return {};
}

// The casts depend on admit having run first: it has checked the triplet, the state and the data
// pointer. The type behind the pointer follows from rule.data alone.
answer perform(session& s, TW_IDENTITY& origin, const triplet_rule& rule, void* data, call& record) {
    switch (rule.data) {
        case DAT_PARENT:
            return rule.message == MSG_OPENDSM ? open_manager(s, origin, data, record) : close_manager(s, data, record);
        case DAT_IDENTITY: return identity_call(s, rule.message, *static_cast<TW_IDENTITY*>(data), record);
        case DAT_STATUS: return status_call(s, rule.to_source, *static_cast<TW_STATUS*>(data));
        case DAT_CAPABILITY: return capability_call(s, rule.message, *static_cast<TW_CAPABILITY*>(data), record);
        case DAT_USERINTERFACE:
            if (rule.message == MSG_ENABLEDS) return enable(s, *static_cast<TW_USERINTERFACE*>(data), record);
            // The remaining user interface message is MSG_DISABLEDS. It drops the pages still
            // pending and returns to source_open, where the source may be closed or enabled again.
            stop_watchdog(s);
            s.pending = 0;
            s.state = source_open;
            return {};
        case DAT_EVENT: return event_call(s, *static_cast<TW_EVENT*>(data), record);
        case DAT_PENDINGXFERS: return pending_call(s, rule.message, *static_cast<TW_PENDINGXFERS*>(data), record);
        case DAT_SETUPMEMXFER: return memory_setup_call(s, *static_cast<TW_SETUPMEMXFER*>(data));
        case DAT_SETUPFILEXFER: return file_setup_call(s, rule.message, *static_cast<TW_SETUPFILEXFER*>(data), record);
        case DAT_IMAGEINFO: return image_info_call(s, *static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGELAYOUT: return layout_call(s, rule.message, *static_cast<TW_IMAGELAYOUT*>(data));
        case DAT_IMAGENATIVEXFER: return native_transfer_call(s, static_cast<TW_HANDLE*>(data));
        case DAT_IMAGEMEMXFER: return memory_transfer_call(s, *static_cast<TW_IMAGEMEMXFER*>(data), record);
        case DAT_IMAGEFILEXFER: return file_transfer_call(s, record);
        default: return palette_call(s, *static_cast<TW_PALETTE8*>(data));
    }
}

/// Everything that is checked before a call does anything.
answer admit(session& s, const TW_IDENTITY* origin, const TW_IDENTITY* destination, const triplet_rule* rule,
             const void* data) {
    // The order of the checks decides which condition is reported. An unknown triplet gives
    // TWCC_BADPROTOCOL whatever the state, and a known one in the wrong state gives TWCC_SEQERROR
    // even if its destination is also wrong.
    if (origin == nullptr || rule == nullptr) return failed(TWCC_BADPROTOCOL);
    if (s.state < rule->first || s.state > rule->last) return failed(TWCC_SEQERROR);
    // MSG_OPENDSM is exempt because it is the call that hands out the Id.
    if (rule->message != MSG_OPENDSM && origin->Id != s.application.Id) return failed(TWCC_BADPROTOCOL);
    if (rule->to_source &&
        (s.open_source < 0 || destination->Id != s.sources[static_cast<size_t>(s.open_source)].identity.Id))
        return failed(TWCC_BADDEST);
    // Only the file transfer carries no data.
    if (data == nullptr && rule->data != DAT_IMAGEFILEXFER) return failed(TWCC_BADVALUE);
    return {};
}

/// The capability and, for a one value being set, its item, so that the record has them even when the call fails.
void note_setting(const TW_CAPABILITY& request, TW_UINT16 message, call& record) {
    // The capability is noted for every message, since triggered_failure compares it with the cap
    // of a scripted rule.
    record.cap = request.Cap;
    // The size of the block is checked first, so a container too short for a one value is not read
    // past its end.
    if (message != MSG_SET || request.ConType != TWON_ONEVALUE || request.hContainer == nullptr ||
        GlobalSize(request.hContainer) < sizeof(TW_ONEVALUE))
        return;
    if (const auto* given = static_cast<const TW_ONEVALUE*>(GlobalLock(request.hContainer))) {
        record.item_type = given->ItemType;
        record.value = given->Item;
        GlobalUnlock(request.hContainer);
    }
}

}  // namespace

// The session is built on first use, and DSM_Entry and the scripted functions work on this one
// object.
session& current() {
    static session whole;
    return whole;
}

void reset_session() {
    session& s = current();
    // The watchdog is stopped while the session still holds its old contents, because the next
    // line replaces them all, including recorded calls, failures and capabilities.
    stop_watchdog(s);
    s = session{};
    s.settings = {
        {key::pages, 3},
        {key::width, 40},
        {key::height, 30},
        {key::first_event, 0},
        {key::quit_code, 7},
        {key::watchdog_ms, 10000},
        {key::default_source, 0},
        {key::select_answer, 0},
        {key::jam_page, 0},
        {key::cancel_page, 0},
        {key::length_unknown, 0},
        {key::pending_unknown, 0},
        {key::min_buffer, 256},
        {key::max_buffer, TWON_DONTCARE32},
        {key::preferred_buffer, 8192},
        {key::excess_written, 0},
        {key::excess_rows, 0},
        {key::null_native_handle, 0},
        {key::white_first, 1},
        {key::reported_bits, 0},
        {key::reported_length, 0},
        {key::empty_last_strip, 0},
    };
    for (const char* name : {"Scripted feeder", "Scripted flatbed"}) {
        s.sources.push_back({source_identity(name)});
        // The entry has already been added when its number is computed, so the two sources get 101
        // and 102.
        s.sources.back().identity.Id = 100 + static_cast<TW_UINT32>(s.sources.size());
    }
    // The frame runs from 0, 0 to 8.5, 11: the fraction 0x8000 is 32768 of 65536, or one half.
    s.layout.Frame = {{0, 0}, {0, 0}, {8, 0x8000}, {11, 0}};
    default_capabilities(s);
}

}  // namespace scripted

using namespace scripted;

extern "C" {

// Each call is recorded, refused ones included. It passes admit, then the scripted failures, then
// perform, and the first of them that fails settles the result.
TW_UINT16 __stdcall DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 data_type,
                              TW_UINT16 message, TW_MEMREF data) {
    session& s = current();
    call record{};
    record.group = group;
    record.data = data_type;
    record.message = message;
    record.state_before = s.state;
    const triplet_rule* rule = rule_of(group, data_type, message, destination != nullptr);
    // The source is noted before the call is carried out, so the record shows which one was open
    // when the call arrived. Calls for the manager are marked -1.
    record.to_source = rule != nullptr && rule->to_source ? s.open_source : -1;
    if (data_type == DAT_CAPABILITY && data != nullptr)
        note_setting(*static_cast<TW_CAPABILITY*>(data), message, record);

    answer result = admit(s, origin, destination, rule, data);
    if (result.result == TWRC_SUCCESS) {
        // Failures are looked up only for admitted calls, so a refused call does not use up a
        // match. A scripted failure replaces perform, which leaves the state unchanged.
        if (const failure* scripted = triggered_failure(s, group, data_type, message, record.cap)) {
            result = {scripted->result, scripted->condition};
        } else {
            result = perform(s, *origin, *rule, data, record);
        }
    }
    // The status reports on the call before it; both the manager and the source answer it.
    if (data_type != DAT_STATUS) {
        // A status call is kept out of this, since it would otherwise overwrite the condition that
        // is to be read.
        s.manager_condition = result.condition;
        if (record.to_source >= 0) s.source_condition = result.condition;
    }
    record.result = result.result;
    record.condition = result.condition;
    record.state_after = s.state;
    s.calls.push_back(record);
    return result.result;
}

void scripted_reset() { reset_session(); }

void scripted_set(key which, int64_t value) { current().settings[which] = value; }

// A null name empties the list, including the two sources set up by a reset. Otherwise the index
// of the new source is returned: after a reset the first addition has index 2 and Id 103.
int32_t scripted_source_add(const char* product_name) {
    session& s = current();
    if (product_name == nullptr) {
        s.sources.clear();
        return 0;
    }
    s.sources.push_back({source_identity(product_name)});
    s.sources.back().identity.Id = 100 + static_cast<TW_UINT32>(s.sources.size());
    return static_cast<int32_t>(s.sources.size() - 1);
}

void scripted_capability(const capability* defined) { current().capabilities[defined->cap] = *defined; }

void scripted_capability_remove(uint16_t cap) { current().capabilities.erase(cap); }

// Returns 1 and fills out if the capability is defined, or 0 with out untouched.
int32_t scripted_capability_get(uint16_t cap, capability* out) {
    const auto& all = current().capabilities;
    const auto found = all.find(cap);
    if (found == all.end()) return 0;
    *out = found->second;
    return 1;
}

void scripted_failure(const failure* rule) {
    // Both lists must grow together, because triggered_failure uses one index for the two.
    current().failures.push_back(*rule);
    current().failure_matches.push_back(0);
}

void scripted_page_data(int32_t page, const void* bytes, uint32_t size) {
    const auto* first = static_cast<const uint8_t*>(bytes);
    // The bytes are copied and replace those given earlier for the page, so the caller may free
    // its buffer.
    current().page_data[page].assign(first, first + size);
}

int32_t scripted_call_count() { return static_cast<int32_t>(current().calls.size()); }

// Indexes start at 0 in the order of the calls. One outside the list returns 0 and leaves out
// untouched.
int32_t scripted_call_get(int32_t index, call* out) {
    const auto& calls = current().calls;
    if (index < 0 || static_cast<size_t>(index) >= calls.size()) return 0;
    *out = calls[static_cast<size_t>(index)];
    return 1;
}

int32_t scripted_state() { return current().state; }

void scripted_application(TW_IDENTITY* out) { *out = current().application; }

}  // extern "C"
