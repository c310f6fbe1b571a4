#include "service/accounts/mail_queue.h"

#include <exception>

#include "base/log.h"
#include "service/accounts/account_codes.h"
#include "service/accounts/kept_mail.h"
#include "service/accounts/mail_limits.h"
#include "service/service_clock.h"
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

// The mailbox that an address names: a "+" in its local part starts a tag that most mail hosts deliver to the
// mailbox without it, so "someone+1@example.org" and "someone+2@example.org" share the limit of someone@example.org.
std::string MailboxOf(const std::string& address) {
    const size_t at = address.rfind('@');
    const size_t plus = address.find('+');
    if (at == std::string::npos || plus == std::string::npos || plus > at) return address;
    return address.substr(0, plus) + address.substr(at);
}

}  // namespace

void MailQueue::Post(const std::string& recipient, Compose compose) {
    const std::string mailbox = MailboxOf(recipient);
    if (!_recipients.Allow(mailbox, kPerRecipient)) return;
    if (!Enqueue({mailbox, std::move(compose)})) Log::Warning("[Mail] The queue is full; a mail was dropped");
}

bool MailQueue::PostWork(Compose work) { return Enqueue({"", std::move(work)}); }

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
    if (!KeepMail(*tx, mail, ServiceClock::UtcNow().UnixMilliseconds()) && coded) {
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

// The mailbox's count is spent before its mail is composed, whatever the compose then finds, as the count of this
// service alone is: that the count moved tells nobody whether the address plays.
void MailQueue::Do(const Work& work) {
    const int64_t nowMs = ServiceClock::UtcNow().UnixMilliseconds();
    if (!work.mailbox.empty() && !AdmitMailTo(_store, work.mailbox, kPerRecipient, nowMs)) return;
    if (const std::optional<Mail> mail = work.compose()) Keep(*mail);
}

}  // namespace qv::service
