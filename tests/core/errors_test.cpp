#include <string>

#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

TEST(Errors, AFailureNamesItsPlaceInTheSourceTree) {
    EXPECT_EQ(QM_color_space_level_set(6, 1), 1);
    const stack_record record = stack_records().at(0);
    EXPECT_EQ(record.file, "src/core/settings.cpp");
    EXPECT_GT(record.line, 0);
    EXPECT_EQ(record.code, QM_ERR_COLOR_SPACE_ID);
    EXPECT_EQ(record.second, 1);
    EXPECT_EQ(record.info, "Color space ID is not defnied");
}

TEST(Errors, ARecordWithoutATextGetsThatOfItsCodeAndLevel) {
    const struct {
        int32_t code, level;
        const char *given, *stored;
    } cases[] = {
        {-4700, QM_LEVEL_ERROR, nullptr, "KV20 cant acces ISIS DLL"},
        {-4700, QM_LEVEL_WARNING, nullptr, "Fail to complete decoding pixels"},
        {-5027, QM_LEVEL_ERROR, nullptr, "XRX ICR must be waiting to make this\tcall"},
        {QM_ERR_ROW_NUMBER, QM_LEVEL_ERROR, nullptr, ""},
        {QM_ERR_FAILURE, 2, nullptr, ""},
        {QM_ERR_FAILURE, QM_LEVEL_ERROR, "my own", "my own"},
    };
    for (const auto& [code, level, given, stored] : cases) {
        EXPECT_EQ(QM_err_error_set("module.c", 7, code, level, 0, 0, given), code);
        EXPECT_EQ(stack_records().back().info, stored);
    }
    EXPECT_EQ(QM_error_check(), 4);
    EXPECT_EQ(QPb_VF_warning_check(), 1);
    EXPECT_EQ(QM_err_error_check(2), 1);
    EXPECT_EQ(QM_err_count_get(), 6);
}

// In the info text, or in the file name that a caller or a module gives for where the error arose.
TEST(Errors, NoRecordOrCallbackSeesThePasswordOfAUrl) {
    using file_and_info = std::pair<std::string, std::string>;
    struct callbacks {
        static void QM_CALL pushed(void* heard, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char* file,
                                   const char* info) {
            *static_cast<file_and_info*>(heard) = {file, info};
        }
    };
    const std::pair<const char*, const char*> cases[] = {
        {"ftp://reader:s3cret@files.example/scans/a.tif", "ftp://reader:***@files.example/scans/a.tif"},
        {"Can't load HTTP://Reader:s3cret@host:8080/a.bmp?x=1 now",
         "Can't load HTTP://Reader:***@host:8080/a.bmp?x=1 now"},
        {"http://t0ken5ecret@host/a.bmp", "http://***@host/a.bmp"},
        {"http://reader:s3c@ret@host/", "http://reader:***@host/"},
        {"http://reader:s3c/ret@host/a.bmp", "http://reader:***@host/a.bmp"},
        {"gopher://a:1@b/ and ftp://c:2@d/", "gopher://a:***@b/ and ftp://c:***@d/"},
        {"http://host:8080/people/@me", "http://host:8080/people/@me"},
        {"http://host/people/@me", "http://host/people/@me"},
        {"reader@example.org", "reader@example.org"},
    };
    file_and_info heard;
    QM_err_callback_set(&heard, callbacks::pushed, nullptr);
    for (const auto& [given, kept] : cases) {
        QM_err_error_set(given, 1, QM_ERR_FILE_NAME, QM_LEVEL_ERROR, 0, 0, given);
        const stack_record record = stack_records().back();
        EXPECT_EQ(file_and_info(record.file, record.info), file_and_info(kept, kept));
        EXPECT_EQ(heard, file_and_info(kept, kept));
    }
    QM_err_callback_set(nullptr, nullptr, nullptr);
}

TEST(Errors, RecordsAreReadByLevelIntoBuffersOfAnySize) {
    QM_warning_set(nullptr, 1, -1, 0, 0, nullptr);
    for (int32_t i = 0; i < 40; ++i) QM_error_set("a long file name", i, -2, i + 100, i + 200);

    char file[8] = "kept";
    int32_t line = -1, code = -1, first = -1, second = -1;
    EXPECT_EQ(QM_warning_get(0, file, sizeof file, &line, nullptr, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_STREQ(file, "kept");

    EXPECT_EQ(QM_error_get(39, file, sizeof file, &line, &code, &first, &second), 1);
    EXPECT_STREQ(file, "a long ");
    EXPECT_EQ((codes{line, code, first, second}), (codes{39, -2, 139, 239}));

    for (const int32_t missing : {40, -1}) {
        EXPECT_EQ(QM_error_get(missing, file, sizeof file, &line, &code, &first, &second), 0);
        EXPECT_STREQ(file, "");
        EXPECT_EQ((codes{line, code, first, second}), (codes{0, 0, 0, 0}));
    }
}

TEST(Errors, FramedCallsClearTheStackUnlessClearingIsOff) {
    int32_t level = 0;
    QM_error_set(nullptr, 0, -1, 0, 0);
    QPb_error_clear_on_set(0);
    EXPECT_EQ(QM_error_clear(), 0);
    EXPECT_EQ(QM_err_stack_clear(), 1);
    EXPECT_EQ(QM_color_space_level_get(QM_COLOR_SPACE_CMYK, &level), 1);
    EXPECT_EQ(QM_image_delete(nullptr), 0);

    QPb_error_clear_on_set(1);
    EXPECT_OK(QM_color_space_level_get(QM_COLOR_SPACE_CMYK, &level));
}

TEST(Errors, AModulesClearsObeyTheSwitchAndTellThemselvesApartByTheirResult) {
    EXPECT_EQ(QPb_VF_warning_set("module.c", 3, -7, 1, 2, "odd"), -7);
    const stack_record record = stack_records().at(0);
    EXPECT_EQ((codes{record.level, record.line, record.first, record.second}), (codes{QM_LEVEL_WARNING, 3, 1, 2}));
    EXPECT_EQ(record.info, "odd");

    QPb_error_clear_on_set(0);
    EXPECT_EQ((codes{QPb_VF_warning_clear(), QPb_VF_error_clear(), QM_err_count_get()}), (codes{0, 1, 1}));

    QPb_error_clear_on_set(1);
    EXPECT_EQ((codes{QPb_VF_warning_clear(), QM_err_count_get()}), (codes{0, 0}));
    QPb_VF_warning_set(nullptr, 0, -7, 0, 0, nullptr);
    EXPECT_EQ((codes{QPb_VF_error_clear(), QM_err_count_get()}), (codes{1, 0}));
}

TEST(Errors, CallbacksHearOfEveryPushAndClearAndMayCallBack) {
    struct callbacks {
        static void QM_CALL pushed(void* log, int32_t index, int32_t, int32_t code, int32_t, int32_t, int32_t,
                                   const char*, const char* info) {
            *static_cast<std::string*>(log) += std::to_string(index) + ":" + std::to_string(code) + ":" + info + ":" +
                                               std::to_string(QM_error_check()) + " ";
        }
        static void QM_CALL cleared(void* log, int32_t count) {
            *static_cast<std::string*>(log) += "clear" + std::to_string(count) + " ";
        }
    };
    std::string log;
    QM_err_callback_set(&log, callbacks::pushed, callbacks::cleared);
    QM_error_clear();
    QM_warning_set(nullptr, 0, -3, 0, 0, "w");
    QM_error_set(nullptr, 0, QM_ERR_FAILURE, 0, 0);
    QM_warning_clear();
    EXPECT_EQ(log, "clear0 0:-3:w:0 1:-1:Failure:1 clear2 ");

    void* user = nullptr;
    QM_err_callback_get(&user, nullptr, nullptr);
    EXPECT_EQ(user, &log);
    QM_err_callback_set(nullptr, nullptr, nullptr);
}

TEST(Errors, EachLevelIsCountedAndReadWithItsOwnText) {
    QM_err_stack_clear();
    QM_error_set("e.c", 1, -5, 0, 0);
    QM_warning_set("w.c", 2, -6, 3, 4, "first");
    QM_err_error_set("x.c", 3, -7, 2, 5, 6, "other");
    QM_warning_set("w.c", 4, -8, 7, 8, "second");
    EXPECT_EQ(QM_warning_check(), 2);

    char file[8] = "", info[4] = "";
    int32_t line = -1, code = -1, first = -1, second = -1;
    const auto read = [&](int32_t level, int32_t index) {
        return QM_err_error_get(level, index, file, sizeof file, &line, &code, &first, &second, info, sizeof info);
    };
    EXPECT_EQ(read(QM_LEVEL_WARNING, 1), 1);
    EXPECT_EQ((std::tuple(std::string(file), std::string(info), codes{line, code, first, second})),
              (std::tuple(std::string("w.c"), std::string("sec"), codes{4, -8, 7, 8})));
    EXPECT_EQ(read(2, 0), 1);
    EXPECT_EQ((std::tuple(std::string(info), code)), (std::tuple(std::string("oth"), -7)));
    EXPECT_EQ(read(QM_LEVEL_ERROR, 0), 1);
    EXPECT_EQ(code, -5);

    EXPECT_EQ(read(2, 1), 0);
    EXPECT_EQ((std::tuple(std::string(file), std::string(info), codes{line, code, first, second})),
              (std::tuple(std::string(), std::string(), codes{0, 0, 0, 0})));
    QM_error_clear();
    EXPECT_EQ(QM_warning_check(), 0);
}

}  // namespace
}  // namespace qm::test
