/*
 * Copies the built test module into a temporary folder, loads it from there and hands it a
 * description through a per-process slot. The slot is filled only around the load, because the
 * module keeps the pointer that it finds while attaching. The remaining functions build feature
 * descriptions for tests to offer.
 */
#include "support/modules.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/checks.hpp"

namespace qm::test {

loaded_module::loaded_module(module_description offered, const std::string& file_name, const std::string& built)
    : description(std::move(offered)), path(folder / file_name) {
    const std::filesystem::path program = testing::internal::GetArgvs().at(0);
    write_file(path, read_file((program.parent_path() / (built + MODULE_SUFFIX)).string()));

    QPb_VF_inst_data_insert(module_description_slot, &description);
    load_result = QM_ext_load(path.c_str(), "", "");
    QPb_VF_inst_data_remove(module_description_slot);
}

loaded_module::~loaded_module() {
    // One recorded reason means attached and not yet detached: none means never called, and a
    // second comes from a later call, such as for an unload by the test itself. Members are
    // destroyed after this body, so the module can still record its detachment in the description.
    const bool is_attached = description.reasons.size() == 1 && !description.refuses_attach;
    if (is_attached) keeping_errors([this] { QM_ext_unload(path.c_str()); });
}

module_feature filter_feature(int32_t format_id, const std::string& extensions) {
    return {.kind = QM_FEATURE_FILTER, .numbers = {{QM_ITEM_FORMAT_ID, format_id}}, .extensions = extensions};
}

module_feature coder_feature(int32_t compression_id, QM_function encoder, QM_function decoder) {
    return {.kind = QM_FEATURE_CODER,
            .numbers = {{QM_ITEM_COMPRESSION_ID, compression_id}},
            .functions = {{QM_ITEM_ENCODER, encoder}, {QM_ITEM_DECODER, decoder}}};
}

module_feature sample_feature() {
    module_feature feature = filter_feature(sample_format, "SMP|");
    feature.is_sample_filter = true;
    return feature;
}

module_feature gray16_feature() { return filter_feature(48); }

}  // namespace qm::test
