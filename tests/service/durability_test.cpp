#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "running_service.h"

namespace qv::test {
namespace {

// Each way of committing, the default and the one that also syncs every commit to the disk. The players write as
// fast as the service answers, which is beyond an account's rate limit when no commit waits for the disk.
class DurabilityTest : public ServiceTest, public testing::WithParamInterface<const char*> {
protected:
    DurabilityTest() : ServiceTest({"--sync", GetParam(), "--account-rate", "0"}) {}
};

int StoredStep(ServiceHttp& http, const std::string& customId) {
    const auto guest = http.SignInGuest(customId);
    const ServiceReply data =
        http.Post("/v1/user-data/get", Json::Object({{"Keys", Json::Array({"tutorialStep"})}}), guest.ticket);
    return std::stoi(data.body["Data"]["tutorialStep"]["Value"].AsString());
}

// Players write as fast as they can while the service is killed; what it acknowledged must be there after a restart.
TEST_P(DurabilityTest, AKilledServiceLosesNoAcknowledgedWrite) {
    constexpr int kPlayers = 4;
    std::vector<std::string> customIds;
    for (int p = 0; p < kPlayers; ++p) customIds.push_back("guest_000000000000000" + std::to_string(p));
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> stop = false;
        std::atomic<bool> killing = false;
        std::vector<std::atomic<int>> acknowledged(kPlayers);
        for (std::atomic<int>& step : acknowledged) step = -1;
        std::vector<std::thread> players;
        const uint16_t port = service.Port();
        for (int p = 0; p < kPlayers; ++p) {
            players.emplace_back([&, p] {
                ServiceHttp own(port);
                const auto guest = own.SignInGuest(customIds[p]);
                for (int step = round * 10'000; !stop; ++step) {
                    const Json write = Json::Object({{"Data", Json::Object({{"tutorialStep", std::to_string(step)}})}});
                    const ServiceReply reply = own.Post("/v1/user-data/update", write, guest.ticket);
                    if (!reply.Ok()) {
                        if (!killing) ADD_FAILURE() << "refused while running: " << reply.status << " " << reply.text;
                        break;
                    }
                    acknowledged[p] = step;
                }
            });
        }
        // Killed once each player has had a few writes acknowledged in this round, however long they took to start.
        const auto writing = [&] {
            return std::ranges::all_of(acknowledged,
                                       [&](const std::atomic<int>& step) { return step >= round * 10'000 + 20; });
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!writing() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        killing = true;
        service.Kill();
        stop = true;
        for (std::thread& player : players) player.join();
        service.Restart();
        ServiceHttp after(service.Port());
        for (int p = 0; p < kPlayers; ++p) {
            const int step = acknowledged[p];
            ASSERT_GE(step, round * 10'000) << "player " << p << " wrote nothing in round " << round;
            EXPECT_GE(StoredStep(after, customIds[p]), step) << "player " << p << ", round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sync, DurabilityTest, testing::Values("normal", "full"));

}  // namespace
}  // namespace qv::test
