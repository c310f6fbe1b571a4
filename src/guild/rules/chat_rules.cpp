/*
 * Judges chat text, posting pace and reports from its arguments alone. IsBlockedContent expects
 * the result of CleanMessage. TryTakePostSlot edits the caller's list of times, which the caller
 * must keep from one post to the next.
 */
#include "guild/rules/chat_rules.h"

#include <algorithm>

#include "base/strings.h"
#include "guild/rules/guild_rules.h"

namespace qv::ChatRules {
namespace {

constexpr std::string_view kForbiddenWords[] = {"kys", "kill yourself", "free gems", "gem generator", "buy gems"};
constexpr int kLongestDigitRun = 7;

// Separators neither count nor end a run, so "555-123 4567" is one run of 10 digits. Any other
// character starts again at 0. Seven digits pass; the eighth trips it.
bool HasLongDigitRun(std::string_view text) {
    int run = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (++run > kLongestDigitRun) return true;
        } else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')' && c != '+') {
            run = 0;
        }
    }
    return false;
}

bool HasEmailAddress(std::string_view text) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const size_t dot = text.find('.', at);
    return dot != std::string_view::npos && dot > at + 1 && dot + 1 < text.size();
}

}  // namespace

std::string CleanMessage(std::string_view text) { return GuildRules::CleanText(text, kMaxMessageLength); }

bool IsBlockedContent(std::string_view cleanedText) {
    // The links and words below are in lower case, so the text has to be too.
    const std::string lower = ToLower(cleanedText);
    for (const std::string_view link : {"http://", "https://", "www.", ".com/", "discord.gg"}) {
        if (lower.find(link) != std::string::npos) return true;
    }
    for (const std::string_view word : kForbiddenWords) {
        const size_t at = lower.find(word);
        if (at == std::string::npos) continue;
        // A letter on either side makes it part of a longer word, so "skys" does not match "kys".
        const bool startsWord = at == 0 || !IsLetter(static_cast<unsigned char>(lower[at - 1]));
        const size_t end = at + word.size();
        const bool endsWord = end == lower.size() || !IsLetter(static_cast<unsigned char>(lower[end]));
        if (startsWord && endsWord) return true;
    }
    return HasEmailAddress(lower) || HasLongDigitRun(lower);
}

bool TryTakePostSlot(std::vector<int64_t>& recentPostsMs, int64_t nowMs) {
    // A post exactly kRateWindowMs old no longer counts. A refused attempt is not recorded, so
    // trying again does not lengthen the wait.
    std::erase_if(recentPostsMs, [&](int64_t at) { return nowMs - at >= kRateWindowMs; });
    if (static_cast<int>(recentPostsMs.size()) >= kPostsPerWindow) return false;
    recentPostsMs.push_back(nowMs);
    return true;
}

bool ReportWeighs(int reporterLevel, double reporterAccountAgeDays) {
    return reporterLevel >= kReporterMinLevel && reporterAccountAgeDays >= kReporterMinAccountAgeDays;
}

}  // namespace qv::ChatRules
