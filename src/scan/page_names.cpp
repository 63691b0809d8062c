#include "scan/page_names.hpp"

namespace qm {
namespace {

constexpr std::string_view eight_zeros = "00000000";
constexpr std::string_view fallback_extension = "img";

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Result<page_names> page_names::start(std::string_view pattern, std::string_view extension, bool one_file,
                                     size_t longest) {
    page_names names;
    names.longest_ = longest;
    if (pattern.size() > longest) return fail(QM_ERR_FILE_NAME, pattern.size(), longest);
    const size_t found = pattern.find_last_of(".\\/:");
    if (found == std::string_view::npos) return fail(QM_ERR_FILE_NAME, pattern.size());
    const std::string_view own_extension = extension.empty() ? fallback_extension : extension;
    names.name_ = pattern;

    if (pattern[found] == '.') {
        names.extension_ = pattern.substr(found + 1);
        if (names.extension_.empty()) {
            names.extension_ = own_extension;
            names.name_ += own_extension;
        }
        names.is_counted_ = !one_file;
        if (found > 0) names.counter_ = found - 1;
    } else {
        if (names.name_.back() != '\\' && names.name_.back() != '/') names.name_ += '\\';
        names.extension_ = own_extension;
        names.name_ += eight_zeros;
        names.counter_ = names.name_.size() - 1;
        names.name_ += '.';
        names.name_ += own_extension;
        names.is_folder_ = true;
    }
    QM_TRY(names.check_length());
    return names;
}

Status page_names::check_length() const {
    return name_.size() <= longest_ ? Status() : fail(QM_ERR_FILE_NAME, name_.size(), longest_);
}

Status page_names::restart_at(size_t separator) {
    name_.resize(separator);
    name_ += eight_zeros;
    counter_ = name_.size() - 1;
    name_ += '.';
    name_ += extension_;
    return check_length();
}

Status page_names::before_page() {
    if (!is_folder_) return {};
    // Eight nines go round to 00000001, not to 00000000.
    const size_t last = counter_.value_or(eight_zeros.size() - 1);
    const size_t first = last + 1 - eight_zeros.size();
    size_t digit = last;
    for (; digit >= first && name_[digit] == '9'; --digit) {
        name_[digit] = '0';
        if (digit == first) {
            name_[last] = '1';
            return {};
        }
    }
    ++name_[digit];
    return {};
}

Status page_names::after_page() {
    if (!is_counted_) return {};
    if (!counter_ || is_separator(name_[*counter_])) return restart_at(counter_ ? *counter_ + 1 : 0);
    const size_t p = *counter_;
    if (name_[p] != '9') {
        name_[p] = is_digit(name_[p]) ? static_cast<char>(name_[p] + 1) : '0';
        return {};
    }
    size_t q = p;
    for (;;) {
        name_[q] = '0';
        if (q == 0) return restart_at(0);
        --q;
        if (name_[q] != '9') break;
    }
    if (is_separator(name_[q])) return restart_at(q + 1);
    name_[q] = is_digit(name_[q]) ? static_cast<char>(name_[q] + 1) : '1';
    return {};
}

}  // namespace qm
