// The device remembers the community rules once for all its accounts, while the service asks them of the account that
// publishes. A founding or an announcement refused for them asks them again at the next try.
#include "guild/service/guild_manager.h"
#include "guild/service/offline/local_guild_backend.h"
#include "guild/ui/ugc_terms_gate.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"

namespace qv::test {
namespace {

// The device's guilds, but a service that does not know that this account accepted the rules.
class RulesAskingBackend : public LocalGuildBackend {
public:
    bool refuse = false;

    Task<GuildOpResult> CreateGuildAsync(GuildCreatePayload payload) override {
        if (refuse) co_return Refusal();
        co_return co_await LocalGuildBackend::CreateGuildAsync(std::move(payload));
    }
    Task<GuildOpResult> SetAnnouncementAsync(std::string text) override {
        if (refuse) co_return Refusal();
        co_return co_await LocalGuildBackend::SetAnnouncementAsync(std::move(text));
    }

private:
    static GuildOpResult Refusal() {
        return GuildOpResult::Fail(GuildErrorCode::NotAuthorized,
                                   "Accept the community rules before you publish this.");
    }
};

class GuildTermsRefusalTest : public SignedInGameTest {
protected:
    GuildTermsRefusalTest() {
        profile->displayName = "Aria";
        profile->gems = 1000;
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
        GuildManager::SetBackend(backend);
        game.Load("Guild");
        game.Wait(1);
    }
    void Tap(const std::string& target) {
        game.Tap(target);
        game.Wait(0.5);
    }
    void Found(const std::string& name) {
        Tap("+  CREATE GUILD");
        Tap("@CreateModal/Box/Input");
        game.Type(name);
        Tap("CREATE");
        game.Wait(1);
    }

    std::shared_ptr<RulesAskingBackend> backend = std::make_shared<RulesAskingBackend>();
};

TEST_F(GuildTermsRefusalTest, ARefusedFoundingAsksTheRulesAgainAtTheNextTry) {
    backend->refuse = true;
    Found("Night Watch");
    EXPECT_TRUE(Sees("Accept the community rules before you publish this."));
    EXPECT_FALSE(UgcTermsGate::IsAccepted());
    Tap("CANCEL");
    Tap("+  CREATE GUILD");
    EXPECT_TRUE(Sees("COMMUNITY RULES"));
}

TEST_F(GuildTermsRefusalTest, ARefusedAnnouncementAsksTheRulesAgainAtTheNextTry) {
    Found("Night Watch");
    backend->refuse = true;
    Tap("EDIT");
    Tap("@AnnounceModal/Box/Input");
    game.Type("Raid at nine");
    Tap("SAVE");
    game.Wait(1);
    EXPECT_FALSE(UgcTermsGate::IsAccepted());
}

}  // namespace
}  // namespace qv::test
