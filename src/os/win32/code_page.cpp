#include "os/code_page.hpp"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace qm {

std::string OS_text_lower(std::string text) {
    // The system takes the length as a DWORD; longer texts are lowered in pieces that end on a character.
    for (size_t done = 0; done < text.size();) {
        const DWORD length = static_cast<DWORD>(std::min<size_t>(text.size() - done, INT_MAX));
        CharLowerBuffA(text.data() + done, length);
        done += length;
    }
    return text;
}

size_t OS_after_last_backslash(std::string_view text) {
    const std::string copy(text);  // the walk needs the terminator
    const char* const start = copy.c_str();
    size_t after = 0;
    for (const char* at = start; *at; at = CharNextA(at)) {
        if (*at == '\\') after = static_cast<size_t>(at - start) + 1;
    }
    return after;
}

}  // namespace qm
