// The outbox in the store: a mail is kept there until the relay takes it or it is given up, so that a relay that is
// down, a refusal for now, a stalled relay cut short or a restart of the service loses no mail. A mail that tells a
// code is kept with `kMailCodePlace` where the code goes, and each try makes the code that it tells, so that the store
// keeps codes only as their hashes and the code's hour begins as its mail leaves; a mail given up takes its code with
// it, since nobody was told the code.
#pragma once

#include <cstdint>
#include <string>

#include "service/accounts/mail_outbox.h"
#include "service/store/store.h"

namespace qv::service {

// The file of the data folder that names the service that keeps its mail.
inline constexpr const char* kMailKeeperFile = "mail_keeper";

// Where a mail's body tells its code.
inline constexpr std::string_view kMailCodePlace = "{code}";

// Beyond this many, a mail is not kept: the relay has been gone for long, and the store is not filled for it.
inline constexpr int64_t kMaxKeptMails = 10'000;

// This service among those that share the store: it tries the mails that it keeps at once, and those that others kept
// only once they had their chance. A name of its own for the process until `UseMailKeeperOf` gives it the data
// folder's.
const std::string& ThisMailKeeper();
// The service is the one that has kept mail from this data folder before, over every restart: the name that the
// folder's `kMailKeeperFile` holds, written there at the first start. Throws std::runtime_error when it cannot be
// written.
void UseMailKeeperOf(const std::string& dataDir);

// Keeps the mail, due at once, in `tx`: the transaction that saves the code it tells, so that neither is kept without
// the other. False, with nothing written and a warning logged, when the outbox is full.
bool KeepMail(Transaction& tx, const Mail& mail, int64_t nowMs);

// A try's code of a mail that tells one, made and kept (as its hash) before the try; the mail then names it. None when
// the mail tells none. When its code's row is gone or now for another address, the mail is dropped and none tells.
struct TryCode {
    bool tells = false;
    std::string code;
};
TryCode IssueTryCode(Store& store, KeptMail& mail, int64_t nowMs);

// The message of a kept mail, from `from`, telling `code`: the same Date and Message-ID on every try.
std::string KeptMessage(const KeptMail& mail, const std::string& from, const std::string& code);

// The mail will never go: it leaves the outbox, and its code is forgotten.
void GiveUpMail(Store& store, const KeptMail& mail);

// What a log may tell of the relay's reply about the mail: the recipient's address in it becomes its domain alone.
std::string ReplyAbout(const KeptMail& mail, std::string reply);

}  // namespace qv::service
