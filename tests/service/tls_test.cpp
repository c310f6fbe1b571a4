/*
 * Starts the service as a process with a certificate and key that openssl makes, then signs in to
 * it over HTTPS with a Beast client that verifies the peer. The files must exist before the
 * process starts, because it gets their paths as arguments. The client turns a failure at any step
 * of its exchange into status 0, so a test can tell a real HTTP answer from none.
 */
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <cstdlib>

#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// A certificate for 127.0.0.1 that the test trusts, and its key.
void MakeCertificate(const std::string& folder) {
    // The address must be in subjectAltName as an IP entry, since the client's host check compares
    // an IP address with those entries and not with the CN. -nodes leaves the key without a
    // passphrase, so nothing has to prompt for one.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                                folder + "/key.pem -out " + folder + "/cert.pem 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The status of a sign-in over HTTPS that checks the service's certificate against `trusted`.
int SignInOverTls(uint16_t port, const std::string& trusted) {
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_client);
    tls.load_verify_file(trusted);
    tls.set_verify_mode(net::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(io, tls);
    // Trusting the issuer is not enough: this also ties the certificate to the address the client
    // dials.
    stream.set_verify_callback(net::ssl::host_name_verification("127.0.0.1"));
    beast::error_code error;
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(20));
    beast::get_lowest_layer(stream).connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port), error);
    // Certificate and host are checked during the handshake, so a refused certificate ends the
    // exchange before any request is sent.
    if (!error) stream.handshake(net::ssl::stream_base::client, error);
    if (error) return 0;
    http::request<http::string_body> request{http::verb::post, "/v1/login/custom-id", 11};
    request.set(http::field::host, "127.0.0.1");
    request.body() = R"({"CustomId":"guest_00112233445566aa","CreateAccount":true})";
    // Sets Content-Length from the body, so it has to come after the body is assigned.
    request.prepare_payload();
    http::write(stream, request, error);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!error) http::read(stream, buffer, response, error);
    return error ? 0 : static_cast<int>(response.result_int());
}

TEST(ServiceTlsTest, ServesHttpsFromTheCertificateInItsSettings) {
    TempFolder folder;
    MakeCertificate(folder.Path());
    ServiceProcess service({folder.Path() + "/data",
                            "",
                            {"--tls-cert", folder.Path() + "/cert.pem", "--tls-key", folder.Path() + "/key.pem"}});
    EXPECT_EQ(SignInOverTls(service.Port(), folder.Path() + "/cert.pem"), 200);
    // Plain HTTP gets no answer from it.
    EXPECT_EQ(ServiceHttp(service.Port()).Post("/v1/time", Json::Object()).status, 0);
}

TEST(ServiceTlsTest, AClientThatDoesNotTrustTheCertificateGetsNoAnswer) {
    TempFolder folder;
    MakeCertificate(folder.Path());
    ServiceProcess service({folder.Path() + "/data",
                            "",
                            {"--tls-cert", folder.Path() + "/cert.pem", "--tls-key", folder.Path() + "/key.pem"}});
    TempFolder other;
    MakeCertificate(other.Path());
    // Both certificates carry the same subject and address, so what differs is the key behind
    // them. The 0 therefore comes from trust and not from a wrong name.
    EXPECT_EQ(SignInOverTls(service.Port(), other.Path() + "/cert.pem"), 0);
}

}  // namespace
}  // namespace qv::test
