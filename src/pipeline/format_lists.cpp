// The lists of formats and compressions, put together from the filters' answers.
#include "quillmark/format_lists.h"

#include "core/sort.hpp"
#include "pipeline/registry.hpp"

namespace qm {
namespace {

// Without a header the filter is told a header size of 0. The filter's own return code becomes the
// status.
Status filter_query(const filter& asked, int32_t item, const bitmap_header* header, void* answer, int64_t size) {
    if (!asked.query) return fail(QM_ERR_NO_QUERY);
    // Keeps a caller's odd sizes in range: -4 becomes 0, and 4,000,000,000 bytes become
    // 2,147,483,647.
    const auto room = static_cast<uint32_t>(std::clamp<int64_t>(size, 0, INT32_MAX));
    return Status::from_code(asked.query(asked.format, item, header, header ? sizeof *header : 0, answer, room));
}

Result<int32_t> query_number(const filter& asked, int32_t item, const bitmap_header* header = nullptr) {
    int32_t number = 0;
    QM_TRY(filter_query(asked, item, header, &number, sizeof number));
    return number;
}

/// Copies what fits into a caller's list and gives its length.
template <class T>
size_t write_list(std::span<const T> values, T* list, int32_t capacity) {
    // A null list or a negative capacity gives 0, and copying 0 entries touches no pointer. Five
    // values with room for three copy three and return 3.
    const size_t count = list ? std::min<size_t>(values.size(), std::max(capacity, 0)) : 0;
    std::copy_n(values.begin(), count, list);
    return count;
}

// A format must have every bit asked for: with 0x5 asked, 0x7 matches and 0x4 does not, and asking
// for 0 matches all formats. One filter that cannot be queried fails the whole list.
Result<std::vector<int32_t>> formats_with(uint32_t capabilities) {
    std::vector<int32_t> formats;
    for (const filter& each : filters_in_order()) {
        const uint32_t own = QM_TRY(query_number(each, QM_QUERY_CAPABILITIES));
        if ((own & capabilities) == capabilities) formats.push_back(each.format);
    }
    return formats;
}

// Reads all names first, so that comparing needs no queries. The formats are overwritten only at
// the end, so an unknown format or a failed query leaves the list in its old order.
Status sort_by_short_name(std::span<int32_t> formats) {
    constexpr size_t compared_length = 10;
    struct named_format {
        int32_t format;
        std::array<char, compared_length + 1> name;
    };

    auto named = QM_TRY(buffer<named_format>::create(std::ssize(formats)));
    for (size_t i = 0; i < formats.size(); ++i) {
        named[i].format = formats[i];
        const filter asked = QM_TRY(require_filter(formats[i]));
        QM_TRY(filter_query(asked, QM_QUERY_SHORT_NAME, nullptr, named[i].name.data(), compared_length));
    }
    // The predicate is true when the first name is the greater one, the reverse of what std::sort
    // expects, so the two are not interchangeable. The comparison is by bytes, so upper case comes
    // before lower case.
    sort_array(named.span(), [](const named_format& a, const named_format& b) {
        return std::strcmp(a.name.data(), b.name.data()) > 0;
    });
    std::ranges::transform(named, formats.begin(), &named_format::format);
    return {};
}

// A null header sets no limit on the depth. With a 4-bit header the bitonal codes and
// QM_COMPRESSION_JPEG are both left out. LZW, ABIC and JBIG depend on a coder being found, and the
// FPX codes on a module, so the list can differ between installations.
compression_list compressions_of_any_format(const bitmap_header* header) {
    const bool is_bitonal = !header || header->bits == 1;
    const bool has_ABIC = QPr_ext_coder_search(QM_COMPRESSION_ABIC);

    compression_list list{QM_COMPRESSION_NONE, QM_COMPRESSION_PACKBITS};
    if (is_bitonal) list.add({QM_COMPRESSION_HUFFMAN, QM_COMPRESSION_G3, QM_COMPRESSION_G4, QM_COMPRESSION_G3_2D});
    if (!header || header->bits >= 8) list.add({QM_COMPRESSION_JPEG});
    list.add({QM_COMPRESSION_RLE});
    if (QPr_ext_coder_search(QM_COMPRESSION_LZW)) list.add({QM_COMPRESSION_LZW});
    if (has_ABIC) list.add({QM_COMPRESSION_ABIC});
    if (has_ABIC && is_bitonal) list.add({QM_COMPRESSION_ABIC_BITONAL});
    if (has_ABIC && (!header || header->bits == 8)) list.add({QM_COMPRESSION_ABIC_GRAY});
    if (is_bitonal && QPr_ext_coder_search(QM_COMPRESSION_JBIG)) list.add({QM_COMPRESSION_JBIG});
    if (ext_module_find("QMFPX") || ext_module_find("QMFPX.DLL"))
        list.add({QM_COMPRESSION_FPX_1, QM_COMPRESSION_FPX_2});
    list.add({QM_COMPRESSION_DEFLATE, QM_COMPRESSION_IBM_MMR, QM_COMPRESSION_PROGRESSIVE_JPEG});
    return list;
}

/// Gives the number of all of them.
Result<int32_t> list_compressions(const bitmap_header* header, int32_t format, int32_t* list, int32_t capacity) {
    if (format == QM_FORMAT_UNKNOWN) {
        const compression_list all = compressions_of_any_format(header);
        write_list(all.codes(), list, capacity);
        return static_cast<int32_t>(all.codes().size());
    }

    const filter asked = QM_TRY(require_filter(format));
    // The count comes from a query of its own, so it can be greater than the capacity; callers
    // must not take it for the number of entries written.
    const int32_t count =
        QM_TRY(query_number(asked, header ? QM_QUERY_COMPRESSION_COUNT_FOR : QM_QUERY_COMPRESSION_COUNT, header));
    const int32_t item = header ? QM_QUERY_COMPRESSIONS_FOR : QM_QUERY_COMPRESSIONS;
    // The capacity counts entries while the filter wants bytes. The product is made in 64 bits, so
    // a large capacity does not overflow before filter_query() clamps it.
    if (list) QM_TRY(filter_query(asked, item, header, list, capacity * int64_t{sizeof *list}));
    return count;
}

Result<std::vector<uint32_t>> save_formats_of(std::span<const int32_t> formats, const bitmap_header* header) {
    constexpr int32_t most_per_format = 16;
    std::vector<uint32_t> save_formats;
    for (const int32_t format : formats) {
        std::array<int32_t, most_per_format> compressions{};
        const int32_t count = QM_TRY(list_compressions(header, format, compressions.data(), most_per_format));
        // The count may exceed the array: for a filter that reports 20 compressions, only the
        // first 16 are used. Without the clamp, first() would run past the end.
        for (const int32_t compression : std::span(compressions).first(std::clamp(count, 0, most_per_format))) {
            save_formats.push_back(QM_SAVE_FORMAT(format, compression));
        }
    }
    return save_formats;
}

/// A caller's list: room for `capacity` entries, and where the number written goes; both may be left out.
template <class T>
struct callers_list {
    T* entries = nullptr;
    int32_t capacity = 0;
    int32_t* count = nullptr;
};

/// The count is all the formats found, however many the list has room for.
Status write_formats_with(uint32_t capabilities, const callers_list<int32_t>& list) {
    // Written before the query, so a failure leaves the caller with 0 and not an old value.
    write_optional(list.count, 0);
    const std::vector<int32_t> found = QM_TRY(formats_with(capabilities));
    write_list<int32_t>(found, list.entries, list.capacity);
    write_optional(list.count, found.size());
    return {};
}

// A null list or a count of 0 or less has nothing to sort and counts as success.
Status sort_callers_formats(int32_t* formats, int32_t count) {
    return formats && count > 0 ? sort_by_short_name(std::span(formats, count)) : Status();
}

Status write_compressions(const bitmap_header* header, int32_t format, const callers_list<int32_t>& list) {
    write_optional(list.count, 0);
    // This is the full number of compressions even when the list was shorter or null, so a caller
    // can ask first and allocate afterwards.
    write_optional(list.count, QM_TRY(list_compressions(header, format, list.entries, list.capacity)));
    return {};
}

/// Texts go into buffers of their sizes; any output may be left out.
struct filter_info_outputs {
    uint32_t* capabilities = nullptr;
    char* short_name = nullptr;
    int32_t short_name_size = 0;
    char* long_name = nullptr;
    int32_t long_name_size = 0;
    char* pattern = nullptr;
    int32_t pattern_size = 0;
};

/// Every output asked for is answered; the answer to the last one asked is the result.
Status write_filter_info(int32_t format, const filter_info_outputs& out) {
    write_optional(out.capabilities, 0);
    const filter asked = QM_TRY(require_filter(format));
    // Stays a success when no output is asked for, so such a call only checks that the format is
    // known.
    Status last;
    const auto ask = [&](int32_t item, void* answer, int32_t size) {
        if (answer) last = filter_query(asked, item, nullptr, answer, size);
    };
    // sizeof does not evaluate its operand, so a null capabilities pointer is not followed here;
    // ask() then skips it.
    ask(QM_QUERY_CAPABILITIES, out.capabilities, sizeof *out.capabilities);
    ask(QM_QUERY_SHORT_NAME, out.short_name, out.short_name_size);
    ask(QM_QUERY_LONG_NAME, out.long_name, out.long_name_size);
    ask(QM_QUERY_PATTERN, out.pattern, out.pattern_size);
    return last;
}

/// The save formats of every format that saves, in the order of their short names; without a list, the count is
/// how many there are.
Status write_save_formats(const bitmap_header* header, int32_t* format_count, const callers_list<uint32_t>& list) {
    write_optional(list.count, 0);
    std::vector<int32_t> formats = QM_TRY(formats_with(QM_CAN_SAVE));
    write_optional(format_count, formats.size());
    // Sorting has to come first, because save_formats_of() keeps the order it is given and puts
    // each format's compressions side by side.
    QM_TRY(sort_by_short_name(formats));

    const std::vector<uint32_t> all = QM_TRY(save_formats_of(formats, header));
    // With 40 save formats, a list with room for 10 gives a count of 10, while a null list gives
    // 40. The format count above is the number of formats, not of these pairs.
    write_optional(list.count, list.entries ? write_list<uint32_t>(all, list.entries, list.capacity) : all.size());
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_fltr_formatlist_get(uint32_t capabilities, int32_t* formats, int32_t capacity,
                                              int32_t* count) {
    return framed_code([&] { return write_formats_with(capabilities, {formats, capacity, count}); });
}

QM_API int32_t QM_CALL QM_fltr_formatlist_sort(int32_t* formats, int32_t count) {
    return framed_code([&] { return sort_callers_formats(formats, count); });
}

QM_API int32_t QM_CALL QM_fltr_compressionlist_get(const QM_DIB_header* header, int32_t format, int32_t* compressions,
                                                   int32_t capacity, int32_t* count) {
    return framed_code([&] { return write_compressions(header, format, {compressions, capacity, count}); });
}

QM_API int32_t QM_CALL QM_fltr_info_get(int32_t format, uint32_t* capabilities, char* short_name,
                                        int32_t short_name_size, char* long_name, int32_t long_name_size, char* pattern,
                                        int32_t pattern_size) {
    // The fields are named because neighbouring arguments share types, and a swapped pair of
    // buffers or sizes would still compile.
    return framed_code([&] {
        return write_filter_info(format, {.capabilities = capabilities,
                                          .short_name = short_name,
                                          .short_name_size = short_name_size,
                                          .long_name = long_name,
                                          .long_name_size = long_name_size,
                                          .pattern = pattern,
                                          .pattern_size = pattern_size});
    });
}

// To size the list, call once without it and again with room for the count returned. Use the same
// header both times, since the compressions offered can depend on it.
QM_API int32_t QM_CALL QM_fltr_savelist_get(const QM_DIB_header* header, const void* /*reserved*/,
                                            int32_t* format_count, uint32_t* save_formats, int32_t capacity,
                                            int32_t* count) {
    return framed_code([&] { return write_save_formats(header, format_count, {save_formats, capacity, count}); });
}

}  // namespace qm
