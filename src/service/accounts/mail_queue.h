// Mail leaves off the request's path: an operation hands its work here and answers at once, so that its answer and its
// time are the same whether a mail follows or not. One thread composes the mails in turn and keeps them in the
// store's outbox, and another sends them from there (`mail_sender.h`), so that a relay that is slow or down holds up
// no composing. Each recipient (a mailbox, whatever "+" tag its address carries) gets a few mails of each kind at once
// and then one every so often, counted in the store (`mail_limits.h`) as the mail is kept. Before that, this service
// lets each asker (the caller's address) queue work for a mailbox as often, so that a flood for one mailbox never
// fills the queue and no stranger's asks spend the place of another's. A mail over that, or one that finds the queue
// or the outbox full, is not sent, and its operation answers as it would otherwise.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "service/accounts/mail_limits.h"
#include "service/accounts/mail_outbox.h"
#include "service/accounts/mail_sender.h"
#include "service/http/rate_limiter.h"

namespace qv::service {

class Store;

class MailQueue {
public:
    static constexpr RateLimit kPerRecipient = kMailsPerMailbox;
    static constexpr size_t kMaxQueued = 1'000;

    MailQueue(MailOutbox& outbox, Store& store, MailRetry retry = {});
    // Composes what is queued first; what is kept and not yet sent stays in the outbox for the next start.
    ~MailQueue();
    MailQueue(const MailQueue&) = delete;

    // `compose` runs on the mail thread and answers the mail for `recipient`, which the queue then keeps, or none. A
    // compose that saves the code that its mail tells keeps the mail itself, in the code's transaction (`KeepMail`),
    // and answers none.
    using Compose = std::function<std::optional<Mail>()>;
    void Post(const std::string& recipient, MailKind kind, std::string_view asker, Compose compose);
    // Work of the store that must not stand on the request's path either (it would tell by its time whether an address
    // plays), run in turn with the mails and keeping what it answers, under no recipient's limit. False when the queue
    // is full and the work is dropped.
    bool PostWork(Compose work);

    // The service drains: the try in flight ends and nothing more is sent; composing goes on for the calls in flight.
    void StopSending() { _sender.Stop(); }
    MailQueueFigures Figures() const { return _sender.Figures(); }

private:
    struct Work {
        Compose compose;
    };
    bool Enqueue(Work work);
    void Serve();
    void Do(const Work& work);
    void Keep(const Mail& mail);

    Store& _store;
    MailSender _sender;
    RateLimiter _askers;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Work> _queue;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace qv::service
