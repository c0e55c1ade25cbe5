// The app's web client against the development server over https: it trusts only the authority
// named by tls.ca_file.
#include <gmock/gmock.h>

#include "net/NetFixture.h"

namespace net_test {
namespace {

using ::testing::HasSubstr;
using WebClientTls = NetFixture;

// An authority made anew by the same script (same name, another key) did not sign the server's
// certificate: the handshake fails, the request ends as a certificate failure, and no request
// reaches the server. The same request then goes through with the server's own authority.
TEST_F(WebClientTls, AServerCertificateNotSignedByTheTrustedAuthorityIsRefused) {
    const fs::path other = data_dir / "other-ca";
    std::string error;
    ASSERT_TRUE(testing_support::MakeDevCert(other, &error)) << error;
    const std::string url = https_root + "privacy.html";
    platform::Config& config = platform::Config::App();

    config.Set("tls.ca_file", (other / "ca.crt").string());
    auto refused = platform::WebClient::App().Get(url);
    ASSERT_TRUE(RunUntil([&] { return refused->IsDone(); }));
    EXPECT_FALSE(refused->Succeeded());
    EXPECT_THAT(refused->Error(), HasSubstr("TLS certificate verification failed"));
    EXPECT_EQ(refused->StatusCode(), 0);
    EXPECT_TRUE(refused->Bytes().empty());
    EXPECT_TRUE(Server().Requests().empty()) << Server().Requests().dump();

    config.Set("tls.ca_file", Server().CaFile().string());
    auto trusted = platform::WebClient::App().Get(url);
    ASSERT_TRUE(RunUntil([&] { return trusted->IsDone(); }));
    EXPECT_TRUE(trusted->Succeeded()) << trusted->Error();
    EXPECT_FALSE(trusted->Bytes().empty());
    EXPECT_EQ(Server().Requests().size(), 1u) << Server().Requests().dump();
}

}  // namespace
}  // namespace net_test
