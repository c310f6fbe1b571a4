/*
 * Deletes what has outlived its use, from the store's rows to the mail files in the outbox folder.
 * PruneOnce derives every cutoff in the store from one `now` and runs the deletions in small
 * transactions, adding up what went; PrunedLine turns those counts into a sentence. RetentionJob
 * repeats this on its own thread and shares with it only the stopping flag, which both ends the
 * wait between passes and shortens a pass under way.
 */
#include "service/retention.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/log.h"
#include "service/accounts/account_codes.h"
#include "service/accounts/account_creations.h"
#include "service/accounts/guess_limiter.h"
#include "service/accounts/mail_limits.h"
#include "service/accounts/mail_queue.h"
#include "service/accounts/own_addresses.h"
#include "service/functions/chat.h"
#include "service/service_clock.h"
#include "service/social/guilds.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

namespace fs = std::filesystem;

// Runs `prune` in transactions of its own until one deletes less than a batch.
template <class Prune>
int64_t InBatches(Store& store, int64_t batch, const std::atomic<bool>* stop, Prune prune) {
    int64_t total = 0;
    for (;;) {
        // One transaction per batch: if a later one throws, the batches already committed stay
        // deleted and the next pass goes on from there.
        std::unique_ptr<Transaction> tx = store.Begin();
        const int64_t deleted = prune(*tx);
        tx->Commit();
        total += deleted;
        // A batch that is not full means nothing is left: 4,500 rows at 2,000 a batch go as 2,000,
        // 2,000 and 500. `prune` must therefore respect the same limit, and the batch must be
        // above zero, or a pass that deletes 0 would never count as the last. The flag is read
        // after the commit, so a step begun with it set still does one batch.
        if (deleted < batch || (stop && *stop)) return total;
    }
}

// Mail and the parts of mail that a crash left half written, older than `keep`.
int64_t PruneMail(const std::string& folder, TimeSpan keep) {
    std::error_code error;
    // No folder is an ordinary case, not a failure: there is nothing to remove.
    if (folder.empty() || !fs::is_directory(folder, error)) return 0;
    // Taken from the clock that stamps files and not from the service's `now`, which can be set
    // apart from the system's.
    const auto oldest =
        fs::file_time_type::clock::now() - std::chrono::milliseconds(static_cast<int64_t>(keep.TotalMilliseconds()));
    int64_t removed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string extension = entry.path().extension().string();
        // Anything else that lies in the folder, subfolders included, is left alone whatever its
        // age.
        if (!entry.is_regular_file(error) || (extension != ".eml" && extension != ".partial")) continue;
        const fs::file_time_type written = entry.last_write_time(error);
        // A file that vanished in the meantime makes the removal answer false, so only files
        // deleted here are counted.
        if (!error && written < oldest && fs::remove(entry.path(), error)) ++removed;
    }
    return removed;
}

}  // namespace

Pruned PruneOnce(Store& store, const std::string& outboxFolder, DateTime now, const RetentionPolicy& policy,
                 const std::atomic<bool>* stop) {
    const int64_t nowMs = now.UnixMilliseconds();
    Pruned pruned;
    // Sessions need no keeping time of their own: their rows carry the expiry, so the cutoff is
    // the present moment.
    pruned.sessions =
        InBatches(store, policy.batch, stop, [&](Transaction& tx) { return tx.PruneSessions(nowMs, policy.batch); });
    // Unlike the steps around it, this one takes neither a batch size nor the stop flag.
    pruned.codes = DeleteExpiredAccountCodes(store, nowMs);
    const int64_t eventsBefore = nowMs - static_cast<int64_t>(policy.events.TotalMilliseconds());
    // Found once, on what was committed: counting off the newest million is the costly part.
    const int64_t beyondNewest = store.BeginRead()->EventIdBeyondNewest(policy.maxEvents);
    pruned.events = InBatches(store, policy.batch, stop, [&](Transaction& tx) {
        return tx.PruneEvents(eventsBefore, beyondNewest, policy.batch);
    });
    // With the default 14 days the cutoff lies 1,209,600,000 ms before now.
    const int64_t answersBefore = nowMs - static_cast<int64_t>(policy.answers.TotalMilliseconds());
    pruned.answers = InBatches(store, policy.batch, stop,
                               [&](Transaction& tx) { return tx.PruneAnswers(answersBefore, policy.batch); });
    pruned.mails = PruneMail(outboxFolder, policy.mail);
    const int64_t keptBefore = nowMs - static_cast<int64_t>(policy.keptMail.TotalMilliseconds());
    // Added to the count of files removed just above, so the log's "mails" covers both the folder
    // and the store.
    pruned.mails +=
        InBatches(store, policy.batch, stop, [&](Transaction& tx) { return tx.PruneMail(keptBefore, policy.batch); });
    // C++ leaves the order in which these operands run open, so none of them may rely on another
    // having run first.
    pruned.featureRows =
        PruneGuildMemberDays(store, now, policy.batch, stop) + PruneClosedGuildChats(store, policy.batch, stop) +
        PruneChatModeration(store, now, policy.chatReports, policy.batch, stop) +
        PruneOwnAddresses(store, nowMs, policy.batch, stop) + PruneAccountCreations(store, nowMs, policy.batch, stop);
    pruned.guessCounts = PruneGuessCounts(store, nowMs, policy.batch, stop);
    pruned.featureRows += PruneMailLimits(store, MailQueue::kPerRecipient, nowMs, policy.batch, stop);
    return pruned;
}

std::string PrunedLine(const Pruned& pruned) {
    struct Count {
        int64_t count;
        const char* one;
        const char* many;
    };
    const Count counts[] = {{pruned.sessions, "session", "sessions"},
                            {pruned.events, "event", "events"},
                            {pruned.answers, "stored answer", "stored answers"},
                            {pruned.codes, "mailed code", "mailed codes"},
                            {pruned.guessCounts, "guess count", "guess counts"},
                            {pruned.mails, "mail", "mails"},
                            {pruned.featureRows, "row of features", "rows of features"}};
    std::vector<std::string> parts;
    for (const Count& count : counts) {
        if (count.count != 0)
            parts.push_back(fmt::format("{} {}", count.count, count.count == 1 ? count.one : count.many));
    }
    if (parts.empty()) return "";
    std::string line = "removed " + parts.front();
    // Commas between the parts and "and" before the last: three parts read "removed a, b and c",
    // two "removed a and b", and one part skips the loop.
    for (size_t i = 1; i < parts.size(); ++i) line += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return line;
}

// Members are initialised in the order the class declares them, and the thread is declared last.
// Moved ahead of the mutex, the condition or the flag, it could start Run on members that do not
// exist yet.
RetentionJob::RetentionJob(Store& store, std::string outboxFolder, TimeSpan every)
    : _store(store), _outboxFolder(std::move(outboxFolder)), _every(every), _thread([this] { Run(); }) {}

RetentionJob::~RetentionJob() {
    {
        // The flag is atomic so that a pass can read it without the lock, yet it is set under the
        // lock: set between Run's check and its sleep, the wake-up would be missed and the join
        // would last a whole interval.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void RetentionJob::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        // The lock is released during the pass, so the destructor can set the flag while rows are
        // being deleted.
        lock.unlock();
        try {
            // A record of its own, which the console shows whatever its level.
            const std::string line =
                PrunedLine(PruneOnce(_store, _outboxFolder, ServiceClock::UtcNow(), {}, &_stopping));
            if (!line.empty()) Log::Record("retention", line);
        } catch (const std::exception& fault) {
            // An exception that left the thread's function would end the process. Caught here, it
            // costs one pass, and the next try comes after the usual wait.
            Log::Warning("[Service] Retention could not prune the store: {}", fault.what());
        }
        lock.lock();
        // The interval counts from the end of a pass, so a long pass delays the next one and never
        // overlaps it.
        _wake.wait_for(lock, std::chrono::milliseconds(static_cast<int64_t>(_every.TotalMilliseconds())),
                       [&] { return _stopping.load(); });
    }
}

}  // namespace qv::service
