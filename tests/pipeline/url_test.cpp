#include <algorithm>
#include <filesystem>

#include "loopback_servers.hpp"
#include "support/checks.hpp"
#include "support/formats.hpp"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

/// The temporary files that a load from a server makes.
size_t downloads_left() {
    return std::ranges::count_if(
        fs::directory_iterator(fs::temp_directory_path()),
        [](const fs::directory_entry& entry) { return entry.path().filename().string().starts_with("qmu"); });
}

class Url : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(downloads_left(), downloads_before_); }

    std::string address(const char* scheme, int32_t port, std::string_view path) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + std::string(path);
    }

    image source_ = noise_image(6, 4, 24);
    byte_vector bitmap_ = save_bytes(source_, QM_FORMAT_BMP);
    size_t downloads_before_ = downloads_left();
};

TEST_F(Url, LoadsOverHttpAndFtpByUrlAndByParts) {
    const http_server web({{"/pictures/a.bmp", {bitmap_}}});
    const ftp_server files({{"/a.bmp", {bitmap_}}});
    image loaded;
    for (const std::string& name :
         {address("HTTP", web.port(), "/pictures/a.bmp"), address("ftp", files.port(), "/a.bmp")}) {
        ASSERT_OK(QM_load_file(name.c_str(), loaded.out())) << name;
        EXPECT_EQ(pixels_of(loaded), pixels_of(source_)) << name;
    }
    ASSERT_OK(
        QM_load_internet("127.0.0.1", "/pictures/a.bmp", nullptr, nullptr, web.port(), QM_SERVICE_HTTP, loaded.out()));
    EXPECT_EQ(pixels_of(loaded), pixels_of(source_));
}

void expect_failure_without_image(const std::string& name, int32_t code) {
    const image previous = noise_image(1, 1, 8);
    HQUIL handle = previous;
    EXPECT_ERROR(QM_load_file(name.c_str(), &handle), code) << name;
    EXPECT_EQ(handle, nullptr) << name;
}

TEST_F(Url, AFailedTransferGivesAnErrorAndNoImage) {
    const http_server web({{"/page.html", {bytes_of("<html><body>not a picture</body></html>")}},
                           {"/cut.bmp", {byte_vector(bitmap_.begin(), bitmap_.begin() + 20), bitmap_.size()}}});
    struct example {
        std::string name;
        int32_t code;
    };
    const example examples[] = {
        {address("http", web.port(), "/page.html"), QM_ERR_UNDETECTED},
        // An answer that ends early, but cleanly, is loaded as it is: the reader finds it short.
        {address("http", web.port(), "/cut.bmp"), QM_ERR_HEADER_READ},
        // Wine's internet library has no Gopher service, so the connection fails.
        {address("gopher", web.port(), "/a.bmp"), QM_ERR_INTERNET_CONNECT},
    };
    for (const example& each : examples) expect_failure_without_image(each.name, each.code);
}

TEST_F(Url, AnUnreachableServerOrANameThatIsNotAUrlGivesAnErrorAndNoImage) {
    expect_failure_without_image(address("http", unused_port(), "/a.bmp"), QM_ERR_HTTP_OPEN);
    expect_failure_without_image(address("ftp", unused_port(), "/a.bmp"), QM_ERR_INTERNET_CONNECT);
    expect_failure_without_image("http://" + std::string(300, 'h') + "/a.bmp", QM_ERR_FILE_NAME);
}

// A password goes to the server, but into no error record: a URL that cannot be split is recorded without it.
TEST_F(Url, APasswordReachesTheServerAndNoErrorRecord) {
    const ftp_server files({{"/a.bmp", {bitmap_}}});
    image loaded;
    const std::string with_password = "ftp://reader:s3cret@127.0.0.1:" + std::to_string(files.port());
    ASSERT_OK(QM_load_file((with_password + "/a.bmp").c_str(), loaded.out()));
    EXPECT_EQ(pixels_of(loaded), pixels_of(source_));
    expect_failure_without_image(with_password + "/missing.bmp", QM_ERR_FTP_OPEN);
    EXPECT_EQ(files.logins(), (std::vector<std::string>(2, "reader:s3cret")));

    // The recorded text is the URL alone, so a blank or a quote in the password does not end it.
    const std::string host(300, 'h');
    for (const std::string password : {"s3cret", "s3 cret", "s3\"cret", "s3'c<ret>"}) {
        SCOPED_TRACE(password);
        expect_failure_without_image("http://reader:" + password + "@" + host + "/a.bmp", QM_ERR_FILE_NAME);
        char text[400] = "";
        QM_err_error_get(QM_LEVEL_ERROR, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, text, sizeof text);
        EXPECT_EQ(text, "http://reader:***@" + host + "/a.bmp");
    }
}

// The extended form hands its access type, proxy and bypass list to the session: through a named proxy the object
// comes from it, for a server that is not there, unless the bypass list names that server.
TEST_F(Url, LoadsThroughTheProxyThatTheSessionIsGiven) {
    constexpr uint32_t through_proxy = 3;  // the internet library's access type for a named proxy
    const int32_t absent = unused_port();
    const char object[] = "/pictures/a.bmp";
    const http_server proxy({{address("http", absent, object), {bitmap_}}});
    const std::string proxy_name = "127.0.0.1:" + std::to_string(proxy.port());
    const auto load = [&](const char* bypass, HQUIL* loaded) {
        return QM_load_internet_ex("127.0.0.1", object, nullptr, nullptr, absent, QM_SERVICE_HTTP, through_proxy,
                                   proxy_name.c_str(), bypass, 0, loaded);
    };
    image loaded;
    ASSERT_OK(load(nullptr, loaded.out()));
    EXPECT_EQ(pixels_of(loaded), pixels_of(source_));

    EXPECT_ERROR(load("127.0.0.1", loaded.out()), QM_ERR_HTTP_OPEN);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(Url, RefusesAServiceThatItDoesNotKnow) {
    image loaded;
    EXPECT_ERROR(QM_load_internet("127.0.0.1", "/a.bmp", nullptr, nullptr, 80, 4, loaded.out()), QM_ERR_OUT_OF_LIMITS);
}

}  // namespace
}  // namespace qm::test
