#include "support/EngineFixture.h"

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::HookMask;

std::vector<std::string>& calls()
{
    static std::vector<std::string> entries;
    return entries;
}

// Hooks declared protected, as the game's components declare them.
class ProtectedHooks : public engine::Component {
protected:
    void onFrame() override { calls().push_back("frame"); }
    void onAfterFrame() override { calls().push_back("afterFrame"); }
    void onPhysicsStep() override { calls().push_back("physicsStep"); }
};

// Overrides inherited from a base with protected hooks, plus one of its own.
class InheritsProtected : public ProtectedHooks {
protected:
    void onFrame() override { calls().push_back("derivedFrame"); }
};

class OnlyAfterFrame : public engine::Component {
protected:
    void onAfterFrame() override { calls().push_back("afterFrame"); }
};

class FinalPublic final : public engine::Component {
public:
    void onPhysicsStep() override {}
};

class NoHooks : public engine::Component {};

using ComponentTest = EngineFixture;

// Catches a hook mask that does not compile for protected hooks, or that
// misses hooks overridden in a base class or sets hooks nobody overrode.
TEST_F(ComponentTest, HookMaskSeesPublicAndProtectedOverrides)
{
    constexpr auto all = HookMask::Frame | HookMask::AfterFrame | HookMask::PhysicsStep;
    static_assert(HookMask::of<ProtectedHooks>() == all);
    EXPECT_EQ(HookMask::of<ProtectedHooks>(), all);
    EXPECT_EQ(HookMask::of<InheritsProtected>(), all);
    EXPECT_EQ(HookMask::of<OnlyAfterFrame>(), std::uint32_t{HookMask::AfterFrame});
    EXPECT_EQ(HookMask::of<FinalPublic>(), std::uint32_t{HookMask::PhysicsStep});
    EXPECT_EQ(HookMask::of<NoHooks>(), 0u);
}

// Catches protected hooks that the loop never calls (a mask left empty).
TEST_F(ComponentTest, ProtectedHooksRunEveryFrame)
{
    world().createObject("holder").addComponent<ProtectedHooks>();
    calls().clear();
    runFrames(1, 0.02f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"physicsStep", "frame", "afterFrame"}));
}

} // namespace
