/*
 * Hands tags to the descriptor's optional callbacks and asks them for tags, with a neutral answer
 * where none is set.
 */
#include "io/tags.hpp"

namespace qm {

int32_t IO_tag_set(const IO_descriptor& io, uint32_t id, uint32_t type, const void* value, uint32_t size) {
    // Both callbacks see the tag, but the first one's answer is dropped.
    if (io.tag_set) io.tag_set(io.tag_set_user, id, type, value, size);
    return io.second_tag_set ? io.second_tag_set(io.second_tag_set_user, id, type, value, size) : 0;
}

int32_t IO_tag_get(const IO_descriptor& io, uint32_t id, uint32_t& type, void* value, uint32_t size) {
    if (io.tag_get) return io.tag_get(io.tag_get_user, id, &type, value, size);
    type = QM_TAG_UNTYPED;
    return 0;
}

int32_t IO_tag_user_get(const IO_descriptor& io, user_tag& tag) {
    if (!IO_tag_user_get_exists(io)) tag = {.value = tag.value};

    const auto ask = [&](QM_user_tag_callback callback, void* user) {
        return callback ? callback(user, &tag.id, &tag.type, &tag.value, &tag.size) : 0;
    };
    const int32_t answer = ask(io.second_user_tag_get, io.second_user_tag_user);
    // The second callback has precedence; the other is asked only after a zero, and finds in `tag`
    // whatever the first left there.
    return answer != 0 ? answer : ask(io.user_tag_get, io.tag_get_user);
}

}  // namespace qm
