#include "service/accounts/mail_queue.h"

#include <exception>

#include "base/log.h"

namespace qv::service {

MailQueue::MailQueue(MailOutbox& outbox) : _outbox(outbox), _thread([this] { Serve(); }) {}

MailQueue::~MailQueue() {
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
    if (!_recipients.Allow(MailboxOf(recipient), kPerRecipient)) return;
    if (!Enqueue(std::move(compose))) Log::Warning("[Mail] The queue is full; a mail was dropped");
}

bool MailQueue::PostWork(Compose work) { return Enqueue(std::move(work)); }

bool MailQueue::Enqueue(Compose compose) {
    {
        std::lock_guard lock(_mutex);
        if (_queue.size() >= kMaxQueued) return false;
        _queue.push_back(std::move(compose));
    }
    _changed.notify_all();
    return true;
}

void MailQueue::Serve() {
    for (;;) {
        Compose compose;
        {
            std::unique_lock lock(_mutex);
            _changed.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;
            compose = std::move(_queue.front());
            _queue.pop_front();
        }
        try {
            if (const std::optional<Mail> mail = compose()) _outbox.Send(*mail);
        } catch (const std::exception& fault) {
            Log::Warning("[Mail] A mail or the work before it failed: {}", fault.what());
        }
    }
}

}  // namespace qv::service
