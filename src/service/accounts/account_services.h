// What the account operations share beyond the store and the sessions: the pool that hashes passwords, the queue by
// which mail leaves and the bound of the accounts that an address makes. (The guesses at each account and the accounts
// made are counted in the store, `guess_limiter.h` and `account_creations.h`.)
#pragma once

#include <memory>

#include "service/accounts/account_creations.h"
#include "service/accounts/mail_outbox.h"
#include "service/accounts/mail_queue.h"
#include "service/accounts/password_pool.h"

namespace qv::service {

struct AccountServices {
    // `store` keeps the outbox's mail until it is sent.
    AccountServices(Store& store, std::unique_ptr<MailOutbox> outbox, PasswordPool::Settings hashing)
        : passwords(hashing), outbox(std::move(outbox)), mail(*this->outbox, store) {}

    PasswordPool passwords;
    std::unique_ptr<MailOutbox> outbox;
    MailQueue mail;  // after the outbox that it sends through, so that it stops first
    AccountCreationLimits creations;
};

}  // namespace qv::service
