// How long the service keeps what players send, and the job that forgets it. Nothing a player sends is kept for ever:
// sessions go once they expire, stored answers (with the trusted profiles in them) once no device can send their
// request again, analytics events after a month and beyond the newest million, mail that nobody took from the
// outbox folder after a week and mail that the store kept for the relay after a day; and the features' rows that a day
// or a trimmed message leaves behind.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "base/date_time.h"

namespace qv::service {

class Store;

struct RetentionPolicy {
    // The device gives up a request that it could not settle after seven days; an answer is kept twice that long.
    TimeSpan answers = TimeSpan::FromDays(14);
    TimeSpan events = TimeSpan::FromDays(30);
    int64_t maxEvents = 1'000'000;
    TimeSpan mail = TimeSpan::FromDays(7);
    // The sender gives a mail up well within a day; one that the store still holds then was left by a service that
    // stopped sending.
    TimeSpan keptMail = TimeSpan::FromDays(1);
    // A chat report is kept for review this long, and while the message that it reports is kept.
    TimeSpan chatReports = TimeSpan::FromDays(30);
    // Rows deleted in one transaction, so that the single writer is never held for long.
    int64_t batch = 2'000;
};

struct Pruned {
    int64_t sessions = 0;
    int64_t events = 0;
    int64_t answers = 0;
    int64_t mails = 0;
    int64_t codes = 0;        // mailed codes expired
    int64_t guessCounts = 0;  // counts of guesses that aged away
    int64_t featureRows = 0;  // the features' rows past their use: members' day counts, the chat's moderation
};

// The line that a pass logs, such as "removed 3 sessions, 1 event and 12 guess counts"; empty when it removed
// nothing.
std::string PrunedLine(const Pruned& pruned);

// One pass over everything that expires, at `now` of the service's clock (mail by its files' own times). Stops early,
// between two transactions, once `stop` is set. Throws StoreError.
Pruned PruneOnce(Store& store, const std::string& outboxFolder, DateTime now, const RetentionPolicy& policy = {},
                 const std::atomic<bool>* stop = nullptr);

// Runs `PruneOnce` on a thread of its own: at once, and then every `every` until it is destroyed.
class RetentionJob {
public:
    RetentionJob(Store& store, std::string outboxFolder, TimeSpan every = TimeSpan::FromMinutes(10));
    ~RetentionJob();
    RetentionJob(const RetentionJob&) = delete;
    RetentionJob& operator=(const RetentionJob&) = delete;

private:
    void Run();

    Store& _store;
    std::string _outboxFolder;
    TimeSpan _every;
    std::atomic<bool> _stopping = false;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::thread _thread;
};

}  // namespace qv::service
