// Mail leaves off the request's path: an operation hands its work here and answers at once, so that its answer and its
// time are the same whether a mail follows or not. One thread composes and sends the mails in turn. Each recipient (a
// mailbox, whatever "+" tag its address carries) gets a few mails at once and then one every so often; a mail over
// that, or one that finds the queue full, is not sent, and its operation answers as it would otherwise.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "service/accounts/mail_outbox.h"
#include "service/http/rate_limiter.h"

namespace qv::service {

class MailQueue {
public:
    static constexpr RateLimit kPerRecipient{1.0 / 600, 3};  // three at once, then one every ten minutes
    static constexpr size_t kMaxQueued = 1'000;

    explicit MailQueue(MailOutbox& outbox);
    // Sends what is queued first.
    ~MailQueue();
    MailQueue(const MailQueue&) = delete;

    // `compose` runs on the mail thread and answers the mail for `recipient`, or none when there is none to send.
    using Compose = std::function<std::optional<Mail>()>;
    void Post(const std::string& recipient, Compose compose);
    // Work of the store that must not stand on the request's path either (it would tell by its time whether an address
    // plays), run in turn with the mails and sending what it answers, under no recipient's limit. False when the queue
    // is full and the work is dropped.
    bool PostWork(Compose work);

private:
    bool Enqueue(Compose compose);
    void Serve();

    MailOutbox& _outbox;
    RateLimiter _recipients;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Compose> _queue;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace qv::service
