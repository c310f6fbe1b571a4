// The table by which the listener refuses an address over its share and makes room by closing the longest idle
// connections.
#include "service/http/connection_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::service {
namespace {

// Only counts the requests to close. It does not report back to the table, so a test calls Remove
// itself where a connection is to end.
struct Member : TableMember {
    void CloseIfIdle() override { ++closings; }
    int closings = 0;
};

struct Table : testing::Test {
    // Offers the table a new connection and checks its verdict. The member is kept even when it is
    // refused.
    std::shared_ptr<Member> Open(uint64_t id, const std::string& address,
                                 ConnectionTable::Admission expected = ConnectionTable::Admission::Admitted) {
        auto member = std::make_shared<Member>();
        EXPECT_EQ(table.Admit(id, address, member), expected) << "connection " << id;
        members.push_back(member);
        return member;
    }

    ConnectionTable table{4, 2, {"10.0.0.9"}};
    std::vector<std::shared_ptr<Member>> members;
};

TEST_F(Table, AnAddressOverItsShareIsRefusedWhileOthersAndProxiesAreNot) {
    Open(1, "10.0.0.1");
    Open(2, "10.0.0.1");
    Open(3, "10.0.0.1", ConnectionTable::Admission::AddressFull);
    Open(4, "10.0.0.9");
    Open(5, "10.0.0.9");
    // The refused connection 3 holds no place: 1, 2, 4 and 5 are open.
    EXPECT_EQ(table.Open(), 4u);
    table.Remove(1);
    Open(6, "10.0.0.1");
}

TEST_F(Table, WhenFullTheLongestIdleIsClosedAndABusyOneNever) {
    const auto first = Open(1, "10.0.0.1");
    const auto second = Open(2, "10.0.0.2");
    const auto third = Open(3, "10.0.0.3");
    Open(4, "10.0.0.4");
    table.MarkIdle(2);
    table.MarkIdle(1);
    table.MarkIdle(3);
    table.MarkBusy(3);
    // The order of idleness is now 1, then 2; connection 3 left it when it became busy, and 4 was
    // never marked idle.
    table.MarkIdle(2);  // idle again: now the latest
    Open(5, "10.0.0.5");
    EXPECT_EQ(first->closings, 1);
    EXPECT_EQ(second->closings, 0);
    Open(6, "10.0.0.6");
    EXPECT_EQ(second->closings, 1);
    EXPECT_EQ(third->closings, 0);
    // Connections 3 to 6 are all busy, so there is nothing to close and the newcomer is refused.
    Open(7, "10.0.0.7", ConnectionTable::Admission::Full);
    EXPECT_EQ(table.Evicted(), 2u);
}

TEST_F(Table, AConnectionGoneBeforeItsTurnIsPassedOver) {
    Open(1, "10.0.0.1");
    const auto second = Open(2, "10.0.0.2");
    Open(3, "10.0.0.3");
    Open(4, "10.0.0.4");
    table.MarkIdle(1);
    table.MarkIdle(2);
    // The fixture's list holds the only pointer to this member, because the test did not keep what
    // Open returned; a local copy would keep it alive.
    members[0].reset();  // its object is gone, its removal not yet done
    Open(5, "10.0.0.5");
    EXPECT_EQ(second->closings, 1);
}

TEST_F(Table, TheDrainAsksEveryConnectionAndEvictionOnlyTheIdle) {
    const auto busy = Open(1, "10.0.0.1");
    const auto idle = Open(2, "10.0.0.2");
    table.MarkIdle(2);
    // Asking for more than there are idle closes the one and leaves the busy one alone.
    table.CloseOldestIdle(5);
    EXPECT_EQ(busy->closings, 0);
    EXPECT_EQ(idle->closings, 1);
    // Here the busy member is asked as well, and it is left to each member to judge whether it is
    // idle.
    table.CloseIdle();
    EXPECT_EQ(busy->closings, 1);
}

}  // namespace
}  // namespace qv::service
