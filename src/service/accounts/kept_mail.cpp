/*
 * Keeps outgoing mails as rows of the store and readies them for each delivery try. A mail is
 * added in the caller's transaction, stamped with this keeper's name, which survives a restart
 * once it is tied to a data directory. A mail that tells a code is stored with the code's hash
 * alone: each try issues a code first, and the message is then built with it. Giving a mail up
 * ends its code in the same transaction.
 */
#include "service/accounts/kept_mail.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/hash.h"
#include "base/log.h"
#include "base/strings.h"
#include "service/accounts/account_codes.h"
#include "service/log_throttle.h"

namespace qv::service {

namespace {

// A transaction that may change the code's row: under its player's lock, as every change of a code is made.
std::unique_ptr<Transaction> BeginFor(Store& store, const KeptMail& mail) {
    return mail.codeTable.empty() ? store.Begin() : store.BeginForPlayer(mail.playerId);
}

std::string NewMailKeeper() {
    std::array<uint8_t, 8> random{};
    FillSecureRandom(random);
    return ToHex(random);
}

// The string is never destroyed, so that code still running while the process exits can read it.
std::string& Keeper() {
    static std::string& keeper = *new std::string(NewMailKeeper());
    return keeper;
}

// The form that NewMailKeeper makes: 8 bytes give 16 hex digits.
bool IsKeeperName(const std::string& text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whole or not at all, so that a crash while it is written leaves no half of a name that the next start would read.
void WriteKeeperFile(const std::filesystem::path& file, const std::string& keeper) {
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << keeper << '\n';
        // Flushed before the check, so that a failed write shows here and the part file does not
        // replace a good one. The block closes the file before the rename.
        out.flush();
        if (!out) throw std::runtime_error("the mail keeper's name cannot be written to " + part.string());
    }
    std::filesystem::rename(part, file);
}

// Once a second at most: every mail that a full outbox refuses would log one.
void WarnOutboxFull(const Mail& mail) {
    static LogThrottle& throttle = *new LogThrottle;
    const std::optional<int64_t> held = throttle.Pass();
    if (!held) return;
    Log::Warning("[Mail] The outbox holds {} mails that the relay has not taken; a mail to a recipient at {} was "
                 "dropped{}{}",
                 kMaxKeptMails, DomainOf(mail.to), mail.code.table.empty() ? "" : ", with the code that it tells",
                 HeldBackNote(*held));
}

}  // namespace

const std::string& ThisMailKeeper() { return Keeper(); }

// A file with no valid name on its first line is replaced by a new one. The name is written before
// it is used: when writing throws, the former one stays. Mails kept earlier bear the name of that
// time.
void UseMailKeeperOf(const std::string& dataDir) {
    const std::filesystem::path file = std::filesystem::path(dataDir) / kMailKeeperFile;
    std::ifstream in(file);
    std::string kept;
    if (in && std::getline(in, kept) && IsKeeperName(kept)) {
        Keeper() = kept;
        return;
    }
    const std::string keeper = NewMailKeeper();
    WriteKeeperFile(file, keeper);
    Keeper() = keeper;
}

// Answers false, with no row added, when the outbox is full; the caller then has to do without the
// mail. The token is drawn once here, so that it is the same at every try.
bool KeepMail(Transaction& tx, const Mail& mail, int64_t nowMs) {
    if (tx.CountMail() >= kMaxKeptMails) {
        WarnOutboxFull(mail);
        return false;
    }
    std::array<uint8_t, 16> random{};
    FillSecureRandom(random);
    tx.KeepMail({0, mail.to, mail.subject, mail.body, ToHex(random), mail.code.table.empty() ? "" : mail.code.playerId,
                 mail.code.table, mail.code.hash, nowMs, nowMs, 0, ThisMailKeeper()});
    return true;
}

// A mail without a code may always be tried. Otherwise the new code takes the place of the one
// whose hash the mail holds, and the new hash is saved with it, so that the next try or GiveUpMail
// can name it. When no code is issued, the mail is deleted and must not be sent.
TryCode IssueTryCode(Store& store, KeptMail& mail, int64_t nowMs) {
    if (mail.codeTable.empty()) return {true, ""};
    std::unique_ptr<Transaction> tx = BeginFor(store, mail);
    const std::optional<AccountCode> code =
        IssueMailedAccountCode(*tx, mail.codeTable.c_str(), mail.playerId, mail.recipient, nowMs, mail.codeHash);
    if (code) {
        tx->SetMailCodeHash(mail.id, code->hash);
        mail.codeHash = code->hash;
    } else {
        tx->DeleteMail(mail.id);
    }
    tx->Commit();
    return {code.has_value(), code ? code->code : ""};
}

std::string KeptMessage(const KeptMail& mail, const std::string& from, const std::string& code) {
    std::string domain = DomainOf(from);
    if (domain.empty()) domain = "localhost";
    const std::string messageId = std::to_string(mail.keptMs) + "." + mail.token + "@" + domain;
    std::string body = mail.body;
    if (const size_t at = body.find(kMailCodePlace); at != std::string::npos && !mail.codeTable.empty()) {
        body.replace(at, kMailCodePlace.size(), code);
    }
    return MailMessage({mail.recipient, mail.subject, body, {}}, {from, mail.keptMs, messageId});
}

void GiveUpMail(Store& store, const KeptMail& mail) {
    std::unique_ptr<Transaction> tx = BeginFor(store, mail);
    tx->DeleteMail(mail.id);
    if (!mail.codeTable.empty()) ForgetUnsentAccountCode(*tx, mail.codeTable.c_str(), mail.playerId, mail.codeHash);
    tx->Commit();
}

std::string ReplyAbout(const KeptMail& mail, std::string reply) {
    // An empty recipient would be found at every position, and the loop would never end.
    if (mail.recipient.empty()) return reply;
    const std::string shown = "*@" + DomainOf(mail.recipient);
    // The search goes on after the text put in, so that a recipient which is itself "*@" and its
    // domain is not found again forever.
    for (size_t at = reply.find(mail.recipient); at != std::string::npos;
         at = reply.find(mail.recipient, at + shown.size())) {
        reply.replace(at, mail.recipient.size(), shown);
    }
    return reply;
}

}  // namespace qv::service
