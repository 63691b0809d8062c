#include "support/checks.hpp"
#include "support/formats.hpp"

namespace qm::test {
namespace {

TEST(Url, NeedsAnInternetLibrary) {
    image loaded;
    EXPECT_ERROR(QM_load_file("http://localhost/a.bmp", loaded.out()), QM_ERR_PLATFORM);
    EXPECT_ERROR(QM_load_internet("localhost", "/a.bmp", nullptr, nullptr, 80, QM_SERVICE_HTTP, loaded.out()),
                 QM_ERR_PLATFORM);
    EXPECT_EQ(static_cast<HQUIL>(loaded), nullptr);

    EXPECT_ERROR(QM_load_file("ftp://reader:s3cret@localhost/a.bmp", loaded.out()), QM_ERR_PLATFORM);
    for (const stack_record& record : stack_records()) EXPECT_EQ(record.info.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace qm::test
