#include "service/accounts/mail_sender.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

#include "base/log.h"
#include "service/accounts/kept_mail.h"
#include "service/service_clock.h"

namespace qv::service {

namespace {

constexpr int64_t kBatch = 32;
// While mail waits the clock is read often, since the service's clock may be stepped (by the system's time keeping,
// or an operator who sets it) while the thread sleeps; an empty outbox is looked at now and then for the mail that
// another service on the same database kept and could not send.
constexpr int64_t kLookWhileWaitingMs = 1'000;
constexpr int64_t kLookWhenEmptyMs = 60'000;

// Another service's mail waits this long past its first due moment, so that the service that kept it tries it first.
constexpr int64_t kOthersFirstTryMs = 30'000;

int64_t NowMs() { return ServiceClock::UtcNow().UnixMilliseconds(); }

// A mail that this service kept and never tried is tried at once, whatever the clock says since; another service's
// first try waits for that.
int64_t ReadyMs(const KeptMail& mail) {
    if (mail.attempts > 0) return mail.dueMs;
    if (mail.keptBy != ThisMailKeeper()) return mail.dueMs + kOthersFirstTryMs;
    return mail.dueMs == mail.keptMs ? std::numeric_limits<int64_t>::min() : mail.dueMs;
}

std::string Minutes(int64_t ms) { return std::to_string(std::max<int64_t>(ms / 60'000, 0)); }

}  // namespace

MailSender::MailSender(Store& store, MailOutbox& outbox, MailRetry retry)
    : _store(store), _outbox(outbox), _retry(retry), _thread([this] { Run(); }) {}

MailSender::~MailSender() {
    Stop();
    _thread.join();
}

void MailSender::Wake() {
    {
        std::lock_guard lock(_mutex);
        _woken = true;
    }
    _changed.notify_all();
}

void MailSender::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _outbox.Interrupt();
}

MailQueueFigures MailSender::Figures() const {
    return {_queued.load(), _sent.load(), _deferred.load(), _failed.load()};
}

void MailSender::Run() {
    while (!_stopping) {
        int64_t nextMs = NowMs() + kLookWhenEmptyMs;
        try {
            nextMs = SendDue();
        } catch (const std::exception& fault) {
            Log::Warning("[Mail] The outbox could not be read or settled: {}", fault.what());
            nextMs = NowMs() + kLookWhileWaitingMs;
        }
        WaitUntil(nextMs);
    }
}

int64_t MailSender::SendDue() {
    const std::vector<KeptMail> mails = _store.BeginRead()->MailByDue(kBatch);
    int64_t nextMs = NowMs() + kLookWhenEmptyMs;
    bool tried = false;
    for (const KeptMail& mail : mails) {
        if (_stopping) break;
        const int64_t readyMs = ReadyAt(mail, NowMs());
        if (readyMs > NowMs()) {
            nextMs = std::min(nextMs, readyMs);
            continue;
        }
        Try(mail);
        tried = true;
    }
    _queued = _store.BeginRead()->CountMail();
    // What was tried has moved on: look again at once, for the mails beyond the batch too.
    if (tried) return NowMs();
    return _queued == 0 ? NowMs() + kLookWhenEmptyMs : std::min(nextMs, NowMs() + kLookWhileWaitingMs);
}

// A due moment further ahead than any wait that a service sets (the longest back-off, a claim, and another service's
// first chance after either) was set before the clock was stepped back: waiting for it would hold the mail for as
// long as the step, an hour for an hour's.
int64_t MailSender::ReadyAt(const KeptMail& mail, int64_t nowMs) const {
    const int64_t readyMs = std::max(ReadyMs(mail), _heldUntilMs);
    const int64_t furthestMs = std::max(_retry.longestMs, kClaimMs) + kOthersFirstTryMs;
    return readyMs > nowMs + furthestMs ? nowMs : readyMs;
}

void MailSender::Try(const KeptMail& mail) {
    const int64_t nowMs = NowMs();
    {
        std::unique_ptr<Transaction> claim = _store.Begin();
        if (!claim->ClaimMail(mail.id, mail.dueMs, nowMs + kClaimMs)) return;
        claim->Commit();
    }
    if (IsTooLate(_retry, mail.keptMs, nowMs)) {
        GiveUp(mail, "it waited " + Minutes(nowMs - mail.keptMs) + " minutes for the relay, too long to be of use");
        return;
    }
    KeptMail current = mail;
    const TryCode code = IssueTryCode(_store, current, nowMs);
    if (!code.tells) {
        Log::Info("[Mail] A mail to a recipient at {} is not sent: its code was used, expired or asked for another "
                  "address",
                  DomainOf(mail.recipient));
        return;
    }
    const Delivery delivery =
        _outbox.Deliver(current.recipient, KeptMessage(current, _outbox.Sender(), code.code), _stopping);
    Settle(current, delivery);
}

void MailSender::Settle(const KeptMail& mail, const Delivery& delivery) {
    switch (delivery.outcome) {
        case Delivery::Outcome::Sent: {
            std::unique_ptr<Transaction> tx = _store.Begin();
            tx->DeleteMail(mail.id);
            tx->Commit();
            ++_sent;
            return;
        }
        case Delivery::Outcome::Refused:
            GiveUp(mail, "the relay refused it for good: " + ReplyAbout(mail, delivery.reply));
            return;
        case Delivery::Outcome::Deferred: Defer(mail, delivery, NowMs()); return;
    }
}

void MailSender::Defer(const KeptMail& mail, const Delivery& delivery, int64_t nowMs) {
    std::unique_ptr<Transaction> tx = _store.Begin();
    if (_stopping) {
        // Cut short by the stop: the next start tries it at once, and this try counts for nothing.
        tx->RescheduleMail(mail.id, nowMs, mail.attempts);
        tx->Commit();
        return;
    }
    const int64_t failures = mail.attempts + 1;
    const std::optional<int64_t> nextMs = NextTryMs(_retry, mail.keptMs, failures, nowMs);
    const std::string reply = ReplyAbout(mail, delivery.reply);
    if (!nextMs) {
        tx.reset();
        GiveUp(mail, "the relay did not take it in " + std::to_string(failures) + " tries over " +
                         Minutes(nowMs - mail.keptMs) + " minutes: " + reply);
        return;
    }
    tx->RescheduleMail(mail.id, *nextMs, failures);
    tx->Commit();
    ++_deferred;
    if (delivery.relayDown) _heldUntilMs = *nextMs;
    Log::Warning("[Mail] The relay did not take a mail to a recipient at {} (try {}); it is tried again in {} s: {}",
                 DomainOf(mail.recipient), failures, (*nextMs - nowMs + 999) / 1000, reply);
}

void MailSender::GiveUp(const KeptMail& mail, const std::string& why) {
    GiveUpMail(_store, mail);
    ++_failed;
    Log::Warning("[Mail] A mail to a recipient at {} is given up{}: {}", DomainOf(mail.recipient),
                 mail.codeTable.empty() ? "" : ", and the code that it tells no longer works", why);
}

void MailSender::WaitUntil(int64_t dueMs) {
    const int64_t waitMs = std::clamp<int64_t>(dueMs - NowMs(), 0, kLookWhenEmptyMs);
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return _stopping || _woken; });
    _woken = false;
}

}  // namespace qv::service
