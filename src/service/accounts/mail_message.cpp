// A mail's text as it travels: RFC 5322's headers, then the body.
#include <fmt/format.h>

#include <ctime>

#include "service/accounts/mail_outbox.h"

namespace qv::service {

// Each CR or LF becomes one space, so a "\r\n" leaves two and the length stays the same.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

std::string DomainOf(const std::string& address) {
    const size_t at = address.rfind('@');
    return at == std::string::npos ? "" : address.substr(at + 1);
}

std::string MailDate(int64_t unixMs) {
    // Named here rather than by the locale, which would name them in its own language.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Whole seconds only: the division drops the milliseconds.
    const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm utc{};
    // UTC whatever the machine's time zone, which the fixed "+0000" below relies on; the result
    // goes into a local struct, so threads share no buffer.
    gmtime_r(&seconds, &utc);
    // `tm_wday` and `tm_mon` count from 0 (Sunday, January) and so index the tables directly,
    // while `tm_year` counts from 1900.
    return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} +0000", kDays[utc.tm_wday], utc.tm_mday, kMonths[utc.tm_mon],
                       utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string MailMessage(const Mail& mail, const MailHeaders& headers) {
    std::string message = "To: " + OneLine(mail.to) + "\r\n";
    if (!headers.from.empty()) message += "From: " + OneLine(std::string(headers.from)) + "\r\n";
    message += "Subject: " + OneLine(mail.subject) + "\r\n";
    message += "Date: " + MailDate(headers.dateMs) + "\r\n";
    if (!headers.messageId.empty()) message += "Message-ID: <" + OneLine(std::string(headers.messageId)) + ">\r\n";
    // The empty line ends the headers; the body follows unchanged, line breaks included.
    return message + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + mail.body;
}

}  // namespace qv::service
