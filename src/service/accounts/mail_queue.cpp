#include "service/accounts/mail_queue.h"

#include <exception>

#include "base/log.h"
#include "service/accounts/account_codes.h"
#include "service/accounts/email_rules.h"
#include "service/accounts/kept_mail.h"
#include "service/accounts/mail_limits.h"
#include "service/service_clock.h"
#include "service/store/conflict_retry.h"
#include "service/store/store.h"

namespace qv::service {

MailQueue::MailQueue(MailOutbox& outbox, Store& store, MailRetry retry)
    : _store(store), _sender(store, outbox, retry), _thread([this] { Serve(); }) {}

MailQueue::~MailQueue() {
    _sender.Stop();
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

namespace {

// The service's clock, as the limiter's: a clock moved on refills the shares as it does the store's counts.
RateLimiter::Clock::time_point ServiceTime() {
    return RateLimiter::Clock::time_point(std::chrono::milliseconds(ServiceClock::UtcNow().UnixMilliseconds()));
}

}  // namespace

void MailQueue::Post(const std::string& recipient, MailKind kind, std::string_view asker, Compose compose) {
    const std::string share =
        std::to_string(static_cast<int>(kind)) + ":" + MailboxOf(recipient) + "|" + std::string(asker);
    if (!_askers.Allow(share, kPerRecipient, ServiceTime())) return;
    if (!Enqueue({std::move(compose)})) Log::Warning("[Mail] The queue is full; a mail was dropped");
}

bool MailQueue::PostWork(Compose work) { return Enqueue({std::move(work)}); }

bool MailQueue::Enqueue(Work work) {
    {
        std::lock_guard lock(_mutex);
        if (_queue.size() >= kMaxQueued) return false;
        _queue.push_back(std::move(work));
    }
    _changed.notify_all();
    return true;
}

// A mail that cannot be kept takes its code with it.
void MailQueue::Keep(const Mail& mail) {
    const bool coded = !mail.code.table.empty();
    std::unique_ptr<Transaction> tx = coded ? _store.BeginForPlayer(mail.code.playerId) : _store.Begin();
    if (!KeepLimitedMail(*tx, mail, ServiceClock::UtcNow().UnixMilliseconds()) && coded) {
        ForgetUnsentAccountCode(*tx, mail.code.table.c_str(), mail.code.playerId, mail.code.hash);
    }
    tx->Commit();
}

void MailQueue::Serve() {
    for (;;) {
        Work work;
        {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;
            work = std::move(_queue.front());
            _queue.pop_front();
        }
        try {
            Do(work);
        } catch (const std::exception& fault) {
            Log::Warning("[Mail] A mail or the work before it failed: {}", fault.what());
        }
        // A compose may have kept its mail itself.
        _sender.Wake();
    }
}

// A compose that another service's cut short runs again from its start: the mailbox's count is spent with the mail.
void MailQueue::Do(const Work& work) {
    RunAgainOnConflict([&] {
        if (const std::optional<Mail> mail = work.compose()) Keep(*mail);
    });
}

}  // namespace qv::service
