/*
 * Answers questions about a format by copying parts of its description into the caller's bytes.
 * The item picks the value, and text, numbers and lists are all turned into bytes that go through
 * one copy, which stops at the end of the answer. Nothing is kept between calls.
 */
#include "formats/frame/query.hpp"

#include "io/stream.hpp"
#include "quillmark/module/filters.h"

namespace qm {
namespace {

void give(bytes answer, const_bytes value) {
    std::ranges::copy(value.first(std::min(value.size(), answer.size())), answer.begin());
}

void give_text(bytes answer, std::string_view text) {
    give(answer, text_bytes(text));
    // The terminator goes in only where room is left: "GEM" fills three bytes without one and
    // takes a fourth for it.
    if (text.size() < answer.size()) answer[text.size()] = '\0';
}

void give_number(bytes answer, uint32_t number) { give(answer, raw_bytes(std::span(&number, 1))); }

void give_list(bytes answer, const compression_list& list, bool only_its_length) {
    if (only_its_length) return give_number(answer, static_cast<uint32_t>(list.codes().size()));
    give(answer, raw_bytes(list.codes()));
}

}  // namespace

Status answer_query(const format_description& format, int32_t item, const bitmap_header* header, bytes answer) {
    if (!answer.data()) return {};
    switch (item) {
        case QM_QUERY_SHORT_NAME: give_text(answer, format.short_name); break;
        case QM_QUERY_LONG_NAME: give_text(answer, format.long_name); break;
        case QM_QUERY_PATTERN: give_text(answer, format.pattern); break;
        case QM_QUERY_CAPABILITIES: give_number(answer, format.capabilities); break;
        case QM_QUERY_COMPRESSIONS:
        case QM_QUERY_COMPRESSION_COUNT:
            give_list(answer, format.compressions, item == QM_QUERY_COMPRESSION_COUNT);
            break;
        case QM_QUERY_COMPRESSIONS_FOR:
        case QM_QUERY_COMPRESSION_COUNT_FOR:
            if (!header) break;
            // The function's list replaces the general one, so a depth that the writer refuses
            // gives a count of 0 and no codes.
            give_list(answer, format.compressions_for ? format.compressions_for(*header) : format.compressions,
                      item == QM_QUERY_COMPRESSION_COUNT_FOR);
            break;
        default: return fail(QM_ERR_INTERNAL);
    }
    return {};
}

}  // namespace qm
