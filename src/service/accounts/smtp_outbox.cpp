// Mail through a relay, by libcurl's SMTP. The login is read from a file at the start, so that it never stands on the
// command line; TLS is required for a relay anywhere but on this machine.
#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "base/strings.h"
#include "service/accounts/mail_outbox.h"

namespace qv::service {

namespace {

constexpr long kTimeoutSeconds = 30;

struct Login {
    std::string user;
    std::string password;
};

// "USER:PASSWORD" on the file's first line.
Login ReadLogin(const std::string& file) {
    if (file.empty()) return {};
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) throw std::runtime_error("the SMTP login cannot be read from " + file);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
        throw std::runtime_error("the SMTP login file must hold USER:PASSWORD on its first line");
    }
    return {line.substr(0, colon), line.substr(colon + 1)};
}

std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return "";
    std::string host = url.substr(start + 3);
    host = host.substr(0, host.find_first_of("/?"));
    if (host.starts_with('[')) return host.substr(1, host.find(']') - 1);
    return host.substr(0, host.find(':'));
}

bool IsLoopback(const std::string& host) { return host == "localhost" || host == "::1" || host.starts_with("127."); }

// The message, handed to libcurl piece by piece.
struct Upload {
    std::string text;
    size_t sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t step = std::min(size * count, upload->text.size() - upload->sent);
    std::copy_n(upload->text.data() + upload->sent, step, buffer);
    upload->sent += step;
    return step;
}

class SmtpOutbox final : public MailOutbox {
public:
    explicit SmtpOutbox(const SmtpSettings& settings)
        : _url(settings.url), _login(ReadLogin(settings.loginFile)), _from(settings.from), _caFile(settings.caFile) {
        if (const std::string fault = SmtpUrlFault(_url); !fault.empty()) throw std::runtime_error(fault);
        const std::string host = HostOf(_url);
        if (_from.empty()) _from = _login.user.find('@') != std::string::npos ? _login.user : "quorvane@" + host;
        _tls = IsLoopback(host) ? CURLUSESSL_TRY : CURLUSESSL_ALL;
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    void Send(const Mail& mail) override {
        const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) throw std::runtime_error("libcurl could not start a transfer");
        curl_slist* recipients = curl_slist_append(nullptr, ("<" + OneLine(mail.to) + ">").c_str());
        const std::unique_ptr<curl_slist, void (*)(curl_slist*)> kept(recipients, curl_slist_free_all);
        Upload upload{MailMessage(mail, _from), 0};
        CURL* handle = curl.get();
        curl_easy_setopt(handle, CURLOPT_URL, _url.c_str());
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(_tls));
        if (!_caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, _caFile.c_str());
        if (!_login.user.empty()) {
            curl_easy_setopt(handle, CURLOPT_USERNAME, _login.user.c_str());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, _login.password.c_str());
        }
        const std::string from = "<" + OneLine(_from) + ">";
        curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadUpload);
        curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTimeoutSeconds);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        const CURLcode result = curl_easy_perform(handle);
        if (result != CURLE_OK) {
            throw std::runtime_error(std::string("the relay refused the mail: ") + curl_easy_strerror(result));
        }
    }

private:
    std::string _url;
    Login _login;
    std::string _from;
    std::string _caFile;
    curl_usessl _tls = CURLUSESSL_ALL;
};

}  // namespace

std::string SmtpUrlFault(const std::string& url) {
    if (!url.starts_with("smtp://") && !url.starts_with("smtps://"))
        return "--smtp takes an smtp:// or smtps:// address";
    if (HostOf(url).empty()) return "--smtp names no host";
    if (url.substr(0, url.find_first_of("/?", url.find("://") + 3)).find('@') != std::string::npos) {
        return "--smtp takes no login, which would stand on the command line; --smtp-login FILE";
    }
    return "";
}

std::unique_ptr<MailOutbox> OpenSmtpOutbox(const SmtpSettings& settings) {
    return std::make_unique<SmtpOutbox>(settings);
}

}  // namespace qv::service
