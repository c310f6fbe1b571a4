// What the account operations share beyond the store and the sessions: the pool that hashes passwords and the queue
// by which mail leaves. (The guesses at each account are counted in the store, `guess_limiter.h`.)
#pragma once

#include <memory>

#include "service/accounts/mail_outbox.h"
#include "service/accounts/mail_queue.h"
#include "service/accounts/password_pool.h"

namespace qv::service {

struct AccountServices {
    AccountServices(std::unique_ptr<MailOutbox> outbox, PasswordPool::Settings hashing)
        : passwords(hashing), outbox(std::move(outbox)), mail(*this->outbox) {}

    PasswordPool passwords;
    std::unique_ptr<MailOutbox> outbox;
    MailQueue mail;  // after the outbox that it sends through, so that it stops first
};

}  // namespace qv::service
