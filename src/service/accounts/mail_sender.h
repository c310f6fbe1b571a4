// Sends the outbox's mail on a thread of its own, each mail when it is due, and settles what became of it: sent, tried
// again later (`mail_retry.h`), or given up with a warning that names the recipient's domain and the relay's reply.
// A relay that does not answer at all holds back the mails behind the one that met it until that one's next try, so
// that a relay that is down or stalled costs one try at a time, not one for every mail. Several services on one
// database share the outbox: a service claims a mail before it tries it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "service/accounts/mail_outbox.h"
#include "service/accounts/mail_retry.h"
#include "service/http/service_metrics.h"
#include "service/store/store.h"

namespace qv::service {

class MailSender {
public:
    // A claimed mail is not tried by another service for this long: longer than a try may take.
    static constexpr int64_t kClaimMs = 2 * 60'000;

    MailSender(Store& store, MailOutbox& outbox, MailRetry retry = {});
    ~MailSender();
    MailSender(const MailSender&) = delete;

    // A mail was kept: look now.
    void Wake();
    // Ends the try in flight at once (its mail stays, due, for the next start) and sends no more. Any thread.
    void Stop();
    // For the operator: the mails waiting in the outbox (as last counted), and those sent, deferred and given up since
    // the start.
    MailQueueFigures Figures() const;

private:
    void Run();
    // Tries what is due; answers when to look again, on the service's clock.
    int64_t SendDue();
    // When the mail may be tried, seen at `nowMs`.
    int64_t ReadyAt(const KeptMail& mail, int64_t nowMs) const;
    void Try(const KeptMail& mail);
    void Settle(const KeptMail& mail, const Delivery& delivery);
    void Defer(const KeptMail& mail, const Delivery& delivery, int64_t nowMs);
    void GiveUp(const KeptMail& mail, const std::string& why);
    void WaitUntil(int64_t dueMs);

    Store& _store;
    MailOutbox& _outbox;
    MailRetry _retry;
    int64_t _heldUntilMs = 0;  // the relay did not answer: nothing is tried before this
    std::atomic<bool> _stopping = false;
    std::atomic<int64_t> _queued = 0;
    std::atomic<uint64_t> _sent = 0;
    std::atomic<uint64_t> _deferred = 0;
    std::atomic<uint64_t> _failed = 0;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _woken = false;
    std::thread _thread;
};

}  // namespace qv::service
