// References that read null once their object is gone.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Tracked.h"

namespace quarn {
namespace {

// Deriving from Tracked is what lets a Ref watch a Player's lifetime.
struct Player : Tracked {
    int Id = 0;
};

TEST(Tracked, ARefReadsNullFromTheMomentItsObjectIsDestroyed) {
    auto player = std::make_unique<Player>();
    player->Id = 7;
    const Ref<Player> ref(player.get());
    const Ref<Tracked> base(player.get());
    ASSERT_EQ(ref.get(), player.get());
    EXPECT_EQ(ref->Id, 7);
    EXPECT_TRUE(base);
    // Destroying the object, not releasing the refs, is what turns both the derived and the base
    // Ref null.
    player.reset();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(base);
    EXPECT_FALSE(Ref<Player>());
    EXPECT_FALSE(Ref<Player>(nullptr));
}

TEST(Tracked, ACopyIsAnotherObjectAndRefsStayWithTheOriginal) {
    auto original = std::make_unique<Player>();
    const Ref<Player> ref(original.get());
    // Both copy construction and copy assignment are exercised. Neither moves the existing Ref to
    // the copy.
    auto copy = std::make_unique<Player>(*original);
    *copy = *original;
    EXPECT_EQ(ref.get(), original.get());
    original.reset();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(Ref<Player>(copy.get()));
}

}  // namespace
}  // namespace quarn
