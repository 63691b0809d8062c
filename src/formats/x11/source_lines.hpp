#pragma once

#include "formats/frame/text_input.hpp"

namespace qm {

/// The lines of C source text, without their comments. A line is good until the next.
class source_lines {
public:
    explicit source_lines(buffered_reader& in) : in_(in) {}

    /// The next that holds more than white space, trimmed. It is empty at the end of the data.
    std::string_view next() {
        while (const std::optional<std::string_view> line = read_line(in_)) {
            if (const std::string_view text = trimmed(without_comments(*line)); !text.empty()) return text;
        }
        return {};
    }

    /// The same for text in which blanks count, and in which what looks like a comment may be data.
    std::string_view next_untrimmed(bool has_comments) {
        while (const std::optional<std::string_view> line = read_line(in_)) {
            if (const std::string_view text = has_comments ? without_comments(*line) : *line; !text.empty())
                return text;
        }
        return {};
    }

    bool has_ended() const { return in_.remaining() == 0; }

private:
    std::string_view without_comments(std::string_view line) {
        if (!is_in_comment_ && line.find("/*") == line.npos) return line;
        if (kept_.size() < line.size() && kept_.resize(std::ssize(line)).failed()) {
            in_.limit(0);
            return {};
        }

        size_t size = 0;
        bool is_in_string = false;
        for (size_t at = 0; at < line.size(); ++at) {
            if (!is_in_string && line.substr(at, 2) == (is_in_comment_ ? "*/" : "/*")) {
                is_in_comment_ = !is_in_comment_;
                ++at;
            } else if (!is_in_comment_) {
                is_in_string ^= line[at] == '"';
                kept_[size++] = line[at];
            }
        }
        return {kept_.data(), size};
    }

    buffered_reader& in_;
    bool is_in_comment_ = false;
    buffer<char> kept_;
};

}  // namespace qm
