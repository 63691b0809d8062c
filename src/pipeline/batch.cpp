// Batch conversion: the files of a folder that match a list of patterns, converted page by page into another folder.
// It is made of the same workers as the public load and save calls, so that each file's errors stay for the result.
#include <cstdio>
#include <memory>

#include "core/frame.hpp"
#include "os/directory.hpp"
#include "os/file.hpp"
#include "pipeline/file_info.hpp"
#include "pipeline/load.hpp"
#include "pipeline/save.hpp"
#include "quillmark/save.h"

namespace qm {
namespace {

/// The longest path that the conversion handles, as the Windows file calls it uses.
constexpr size_t longest_path = 259;

constexpr char pattern_separator = ';';
constexpr char extension_mark = '.';
constexpr uint32_t naming_choices = 0xFF00;
constexpr uint32_t built_in_format_bits = 0xFF;

struct log_closer {
    void operator()(std::FILE* log) const { std::fclose(log); }
};

/// The log of a conversion. A line that cannot be written is reported once and ends the log, whose later lines would
/// follow a gap; the conversion goes on, as the images matter more than their record.
class batch_log {
public:
    batch_log() = default;
    batch_log(std::FILE* file, const char* path) : file_(file), path_(path) {}

    template <class... Values>
    void write(const char* format, Values... values) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the log lines are printf formats
        if (file_ && std::fprintf(file_.get(), format, values...) < 0) lost();
    }

    /// Writes out what the runtime still holds: a full disk often shows only here.
    void close() {
        if (file_ && std::fclose(file_.release()) != 0) lost();
    }

private:
    void lost() {
        file_.reset();
        fail(QM_ERR_FILE_WRITE, 0, 0, path_).ignore();
    }

    std::unique_ptr<std::FILE, log_closer> file_;
    const char* path_ = nullptr;
};

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != OS_path_separator()) path += OS_path_separator();
    path += name;
    return path;
}

Status require_short(const std::string& path) {
    return path.size() <= longest_path ? Status() : fail(QM_ERR_PATH, path.size(), longest_path, path.c_str());
}

/// The source's name up to its last dot, and the target's extension.
std::string target_name(std::string_view source_name, std::string_view extension) {
    const size_t dot = source_name.rfind(extension_mark);
    std::string name(source_name.substr(0, dot));
    name += extension_mark;
    name += extension;
    return name;
}

/// The code of the newest error, which the log names for a failed page.
int32_t newest_error_code() {
    const int32_t count = iQM_err_error_check();
    const auto record = count > 0 ? iQM_err_record_get(QM_LEVEL_ERROR, count - 1) : std::nullopt;
    return record ? record->code : QM_SUCCESS;
}

class batch_run {
public:
    batch_run(const QM_image_batch_target& target, std::string_view extension, batch_log& log)
        : target_(target), extension_(extension), log_(log) {}

    void convert_matches(const std::string& folder, std::string_view pattern) {
        if (require_short(joined(folder, pattern)).failed()) return;
        const auto names = OS_folder_files(folder, pattern);
        for (const std::string& name : names.value_or(std::vector<std::string>{})) {
            // A file's failure is on the stack for the result; the batch goes on with the next one.
            convert_file(OS_path_normal_case(joined(folder, name)), target_name(name, extension_)).ignore();
        }
    }

private:
    Status convert_file(const std::string& source, const std::string& target_file_name) {
        const std::string target = joined(target_.directory, target_file_name);
        QM_TRY(require_short(source));
        QM_TRY(require_short(target));
        // Saving would add the file to itself, or cut it short.
        if (OS_same_file(source, target)) return fail(QM_ERR_OPEN_FAILURE, 0, 0, source.c_str());

        const page_summary summary = QM_TRY(iQM_info_get(named_file{source.c_str()}));
        // A format that cannot count its pages holds one.
        const int32_t pages = std::max(QM_TRY(iQM_page_count_get(named_file{source.c_str()})), 1);

        const owned_file file(OS_file_open(source.c_str(), QM_ACCESS_READ));
        if (!file) return fail(QM_ERR_FILE_OPEN, 0, 0, source.c_str());
        for (int32_t page = 1; page <= pages; ++page) convert_page(file, page, source, summary, target);
        return {};
    }

    /// The page's failures stay on the stack; the log names the newest of them.
    void convert_page(const owned_file& file, int32_t page, const std::string& source, const page_summary& summary,
                      const std::string& target) {
        auto image = iQM_load(file_at{file.get()}, {.page = page});
        if (image.failed()) {
            log_.write("Image: %s\t<%d,%d>\t", source.c_str(), 0, 0);
            log_.write("File Load Error: \t<%d>\n", newest_error_code());
            return;
        }
        log_.write("Image: %s\t<%d,%d>\t", source.c_str(), summary.format, summary.compression);
        if (iQM_save_file(*image.value(), target.c_str(), {target_.format}).failed()) {
            log_.write("File Save Error: \t<%d>\n", newest_error_code());
        } else {
            log_.write("Converted: %s\t\t<%d,%d>\n", target.c_str(),
                       static_cast<int32_t>(target_.format & built_in_format_bits), 0);
        }
    }

    const QM_image_batch_target& target_;
    std::string_view extension_;
    batch_log& log_;
};

Status iQM_image_batch_convert(const QM_image_batch_source* source, const QM_image_batch_target* target,
                               const char* log_path) {
    QM_TRY(require(source));
    QM_TRY(require(target));
    QM_TRY(require(source->directory));
    QM_TRY(require(source->patterns));
    QM_TRY(require(target->directory));
    if (target->naming & naming_choices) return fail(QM_ERR_BATCH_NAMING, target->naming);
    // Errors that a caller left on the stack (with clear-on 0) stop the batch too.
    if (error_stack_holds_error()) return {};

    const std::string_view patterns = source->patterns;
    QM_TRY(require_short(std::string(patterns)));
    const auto extension = QPr_get_filter_ext(static_cast<int32_t>(target->format & built_in_format_bits));
    if (!extension) return fail(QM_ERR_FILE_FORMAT, target->format);
    if (!OS_folders_create(target->directory)) return fail(QM_ERR_BATCH_DIRECTORY, 0, 0, target->directory);

    batch_log log;
    if (log_path) {
        std::FILE* file = std::fopen(log_path, "w");
        if (!file) return fail(QM_ERR_BATCH_LOG, 0, 0, log_path);
        log = batch_log(file, log_path);
    }

    batch_run run(*target, *extension, log);
    for (size_t start = 0; start <= patterns.size();) {
        const size_t end = std::min(patterns.find(pattern_separator, start), patterns.size());
        if (end > start) run.convert_matches(source->directory, patterns.substr(start, end - start));
        start = end + 1;
    }
    log.close();
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_image_batch_convert(const QM_image_batch_source* source, const QM_image_batch_target* target,
                                              const char* log_path) {
    return framed([&] { return iQM_image_batch_convert(source, target, log_path); });
}

}  // namespace qm
