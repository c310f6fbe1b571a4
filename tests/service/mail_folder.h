// The mails that a service wrote to its outbox folder. It writes them off the request's path, so a test waits for them.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/service_http.h"

namespace qv::test {

// Their texts, in the order of their names (which begin with the time).
inline std::vector<std::string> MailsIn(const std::string& dataDir) {
    const std::filesystem::path outbox = std::filesystem::path(dataDir) / "outbox";
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(outbox)) {
        for (const auto& file : std::filesystem::directory_iterator(outbox)) {
            if (file.path().extension() == ".eml") files.push_back(file.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> mails;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        mails.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return mails;
}

// At least `count` of them, or what there is after `seconds`.
inline std::vector<std::string> WaitForMails(const std::string& dataDir, size_t count, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::string> mails = MailsIn(dataDir);
    while (mails.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mails = MailsIn(dataDir);
    }
    return mails;
}

// The code that a mail tells, or empty.
inline std::string CodeIn(const std::string& mail) {
    constexpr std::string_view kLead = "Your code: ";
    const size_t at = mail.find(kLead);
    return at == std::string::npos ? "" : mail.substr(at + kLead.size(), 8);
}

// Those of them to `email`.
inline std::vector<std::string> MailsTo(const std::string& dataDir, const std::string& email) {
    std::vector<std::string> mails = MailsIn(dataDir);
    std::erase_if(mails, [&](const std::string& mail) { return !mail.starts_with("To: " + email + "\r\n"); });
    return mails;
}

// Asks to bind the address to the account and brings back the code that the mail tells: the confirmation's answer.
// Mails to other addresses that the service still writes meanwhile are not the one.
inline ServiceReply ProtectAccount(ServiceHttp& http, const std::string& dataDir, const std::string& ticket,
                                   const std::string& email, const std::string& password) {
    const size_t before = MailsTo(dataDir, email).size();
    const ServiceReply asked =
        http.Post("/v1/account/add-username-password",
                  Json::Object({{"Email", email}, {"Password", password}, {"Username", "qvtester"}}), ticket);
    if (!asked.Ok()) return asked;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> mails = MailsTo(dataDir, email);
    while (mails.size() <= before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mails = MailsTo(dataDir, email);
    }
    const std::string code = mails.size() > before ? CodeIn(mails.back()) : "";
    return http.Post("/v1/account/confirm-email", Json::Object({{"Email", email}, {"Code", code}}), ticket);
}

// Whether the service's mail thread has done the work that it was given before: it composes in turn, so a mail that a
// new guest asks for now comes once all that was asked before it is composed and sent. Answers whether it came.
inline bool MailThreadCaughtUp(ServiceHttp& http, const std::string& dataDir) {
    static int asked = 0;
    ++asked;
    const auto guest = http.SignInGuest(fmt::format("guest_cc{:014}", asked));
    const std::string email = fmt::format("caught-up-{}@example.org", asked);
    const ServiceReply reply =
        http.Post("/v1/account/add-username-password",
                  Json::Object({{"Email", email}, {"Password", "secret12"}, {"Username", "qv"}}), guest.ticket);
    if (!reply.Ok()) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (MailsTo(dataDir, email).empty()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace qv::test
