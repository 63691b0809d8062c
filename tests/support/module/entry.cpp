// The test add-on module: it answers the library's questions from a module_description.
#include <cstring>

#include "support/module/sample_filter.hpp"

#ifdef _WIN32
#define MODULE_API extern "C" __declspec(dllexport)
#else
#define MODULE_API QM_API
#endif

namespace qm::test {
namespace {

// Points at the test's own object, not a copy, so a test can change its description after loading
// and sees the reasons recorded here. That object must outlive the last call into the module.
module_description* description = nullptr;
module_feature* feature = nullptr;
int32_t* option_block = nullptr;
int32_t* control_word = nullptr;

// The type of the value decides how many bytes are written, so callers cast sizes to int32_t
// first. The copy works on bytes, so the place needs no particular alignment. The result 1 means
// that the item was answered.
template <class T>
int32_t answer(void* place, T value) {
    std::memcpy(place, &value, sizeof value);
    return 1;
}

// Counts the terminating zero that answer_text also copies: "SMP|" gives 5.
int32_t answer_size(void* place, const std::string& text) {
    return answer(place, static_cast<int32_t>(text.size() + 1));
}

int32_t answer_text(void* place, const std::string& text) {
    std::memcpy(place, text.c_str(), text.size() + 1);
    return 1;
}

int32_t answer_for_feature(int32_t item, void* place) {
    switch (item) {
        case QM_ITEM_FEATURE_KIND: return answer(place, feature->kind);
        case QM_ITEM_FUNCTION_TABLE: return answer(place, feature->function_table.data());
        case QM_ITEM_EXTENSIONS_SIZE: return answer_size(place, feature->extensions);
        case QM_ITEM_EXTENSIONS: return answer_text(place, feature->extensions);
        case QM_ITEM_OPTION_BLOCK_SIZE:
            return answer(place, static_cast<int32_t>(feature->controls.size() * sizeof(int32_t)));
        case QM_ITEM_CONTROL_VALUE: return answer(place, *control_word);
        // A std::map is walked by ascending code, so the words lie in the order that
        // select_control counts on.
        case QM_ITEM_OPTION_BLOCK:
            for (auto* word = static_cast<int32_t*>(place); const auto& [code, initial] : feature->controls)
                *word++ = initial;
            return 1;
        default:
            // An item in neither map gets 0 and leaves the place untouched. Looking before
            // indexing keeps operator[] from adding an entry to the map.
            if (feature->numbers.contains(item)) return answer(place, feature->numbers[item]);
            return feature->functions.contains(item) && answer(place, feature->functions[item]);
    }
}

// The place of a code among the sorted controls is the place of its word. With the codes 10, 20
// and 30, code 20 selects option_block + 1. The library must have handed over the option block
// before.
bool select_control(int32_t code) {
    const auto control = feature->controls.find(code);
    if (control == feature->controls.end()) return false;
    control_word = option_block + std::distance(feature->controls.begin(), control);
    return true;
}

}  // namespace

MODULE_API int32_t QM_CALL QuilExtEntryProc(void* /*library_instance*/, int32_t reason, void* /*process*/) {
    if (reason == QM_MODULE_ATTACH) {
        void* found = nullptr;
        if (QPb_VF_inst_data_lookup(module_description_slot, &found) != 0) return 0;
        description = static_cast<module_description*>(found);
        // The format's functions must be in the map before the library asks for them through
        // QuilExtInfoGet.
        for (module_feature& each : description->features) {
            if (each.is_sample_filter) add_sample_filter(each);
        }
    }
    // Recorded even for an attach that is refused, so the test can tell a refusal from a module
    // that was never called.
    description->reasons.push_back(reason);
    return !description->refuses_attach;
}

MODULE_API int32_t QM_CALL QuilExtInfoGet(int32_t item, void* place) {
    switch (item) {
        case QM_ITEM_FEATURE_COUNT: return answer(place, static_cast<int32_t>(description->features.size()));
        case QM_ITEM_NUMBER_1:
        case QM_ITEM_NUMBER_2:
        case QM_ITEM_NUMBER_3: return answer(place, description->numbers[item - QM_ITEM_NUMBER_1]);
        case QM_ITEM_TEXT_1_SIZE: return answer_size(place, description->texts[0]);
        case QM_ITEM_TEXT_1: return answer_text(place, description->texts[0]);
        case QM_ITEM_TEXT_2_SIZE: return answer_size(place, description->texts[1]);
        case QM_ITEM_TEXT_2: return answer_text(place, description->texts[1]);
        default: return answer_for_feature(item, place);
    }
}

MODULE_API int32_t QM_CALL QuilExtInfoSet(int32_t item, intptr_t value) {
    switch (item) {
        // The value is an index from 0, below the feature count answered above. Questions about a
        // feature then concern this one until another is selected.
        case QM_ITEM_SELECT_FEATURE: feature = &description->features[value]; return 1;
        case QM_ITEM_OPTION_BLOCK: option_block = reinterpret_cast<int32_t*>(value); return 1;
        case QM_ITEM_CONTROL_CODE: return select_control(static_cast<int32_t>(value));
        case QM_ITEM_CONTROL_VALUE: return value >= 0 && answer(control_word, static_cast<int32_t>(value));
        case QM_ITEM_CODER_PARAMETERS: feature->coder_parameters = reinterpret_cast<const void*>(value); return 1;
        default: return 0;
    }
}

}  // namespace qm::test
