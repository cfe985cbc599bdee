#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::UiElement;

std::shared_ptr<UiElement> box(const char* name, glm::vec2 position, glm::vec2 size, bool touchable = true)
{
    auto e = std::make_shared<engine::UiImage>();
    e->setName(name);
    e->setPosition(position);
    e->setSize(size);
    e->setTouchable(touchable);
    return e;
}

struct HitCase {
    const char* what;
    glm::vec2 pivot;
    glm::vec2 scale;
    float rotation;
    glm::vec2 point; // in the root's coordinates
    bool hit;
};

// Hit-testing follows position, pivot, scale and rotation: a fault in the
// order of the transform moves the touchable area away from what is drawn.
TEST(UiElementTest, HitTestFollowsScaleRotationAndPivot)
{
    const HitCase cases[] = {
        {"plain inside", {0, 0}, {1, 1}, 0, {150, 120}, true},
        {"plain right edge is outside", {0, 0}, {1, 1}, 0, {300, 120}, false},
        {"scaled about the top-left reaches further", {0, 0}, {2, 2}, 0, {450, 170}, true},
        {"scaled about the centre grows both ways", {0.5f, 0.5f}, {2, 2}, 0, {60, 80}, true},
        {"scaled about the centre, past it", {0.5f, 0.5f}, {2, 2}, 0, {410, 120}, false},
        {"halved about the centre shrinks", {0.5f, 0.5f}, {0.5f, 0.5f}, 0, {105, 105}, false},
        {"turned a quarter about the centre", {0.5f, 0.5f}, {1, 1}, 90, {200, 30}, true},
        {"turned a quarter leaves the old corner", {0.5f, 0.5f}, {1, 1}, 90, {110, 110}, false},
        {"scaled to nothing takes no touch", {0, 0}, {0, 0}, 0, {100, 100}, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<UiElement>();
        root->setSize({720, 1280});
        auto b = box("b", {100, 100}, {200, 40});
        b->setPivot(c.pivot);
        b->setScale(c.scale);
        b->setRotation(c.rotation);
        root->addChild(b);
        EXPECT_EQ(root->hitTest(c.point) == b.get(), c.hit);
        EXPECT_EQ(b->containsRootPoint(c.point), c.hit) << "the root's own check agrees with the hit-test";
    }
}

// The later child is on top; a hidden parent hides its children from
// touches; a container that does not take touches passes them on.
TEST(UiElementTest, HitTestTakesTopmostVisibleTouchable)
{
    auto root = std::make_shared<UiElement>();
    auto group = std::make_shared<engine::UiGroup>();
    group->setPosition({10, 10});
    auto under = box("under", {0, 0}, {100, 100});
    auto over = box("over", {0, 0}, {100, 100});
    auto glass = box("glass", {0, 0}, {100, 100}, false);
    group->addChild(under);
    group->addChild(over);
    group->addChild(glass);
    root->addChild(group);
    EXPECT_EQ(root->hitTest({50, 50}), over.get()) << "an untouchable element on top lets touches through";
    EXPECT_EQ(root->hitTest({5, 5}), nullptr) << "the group's offset applies";
    over->setVisible(false);
    EXPECT_EQ(root->hitTest({50, 50}), under.get());
    group->setVisible(false);
    EXPECT_EQ(root->hitTest({50, 50}), nullptr);
    EXPECT_FALSE(under->visibleInTree());
}

// Catches a view held while it moves in or out that still lets a touch or a
// scripted click reach a button inside it, or that lets the touch through to
// what lies beneath (or to the game) instead of holding it.
TEST(UiElementTest, AnElementHoldingItsChildrenTakesTheirTouchesAndPressesNothing)
{
    auto root = std::make_shared<UiElement>();
    auto card = std::make_shared<engine::UiGroup>();
    auto button = std::make_shared<engine::UiButton>();
    button->setName("btn");
    button->setSize({100, 100});
    card->addChild(button);
    root->addChild(card);
    ASSERT_EQ(root->hitTest({50, 50}), button.get());
    EXPECT_EQ(button->clickRefusal(), "");

    card->setChildrenTakeTouches(false);
    EXPECT_EQ(root->hitTest({50, 50}), card.get()) << "held by the card, not passed beneath";
    EXPECT_EQ(root->hitTest({150, 150}), nullptr) << "away from the children nothing changes";
    EXPECT_EQ(button->clickRefusal(), "its view is still opening or already closing");

    card->setChildrenTakeTouches(true);
    EXPECT_EQ(root->hitTest({50, 50}), button.get());
}

// Children by name, by path and in depth: what screens bind their fields with.
TEST(UiElementTest, LooksUpChildrenByNamePathAndDepth)
{
    auto root = std::make_shared<UiElement>();
    auto panel = box("panel", {}, {});
    auto deep = box("btn", {}, {});
    auto later = box("btn", {}, {});
    panel->addChild(deep);
    root->addChild(panel);
    root->addChild(later);
    EXPECT_EQ(root->child("btn"), later.get());
    EXPECT_EQ(root->findPath("panel/btn"), deep.get());
    EXPECT_EQ(root->findPath(""), root.get());
    EXPECT_EQ(root->findPath("panel/none"), nullptr);
    EXPECT_EQ(root->findDescendant("btn"), deep.get()) << "depth-first: inside the first child before a later sibling";
    EXPECT_EQ(root->childAs<engine::UiButton>("btn"), nullptr) << "an image is not a button";
}

// A tree cannot be made into a loop, and moving a child takes it from its old parent.
TEST(UiElementTest, AddChildRefusesLoopsAndMovesChildren)
{
    auto a = std::make_shared<UiElement>();
    auto b = std::make_shared<UiElement>();
    auto c = std::make_shared<UiElement>();
    ASSERT_TRUE(a->addChild(b));
    ASSERT_TRUE(b->addChild(c));
    EXPECT_FALSE(c->addChild(a));
    EXPECT_FALSE(b->addChild(b));
    EXPECT_TRUE(a->addChild(c));
    EXPECT_EQ(b->childCount(), 0u);
    EXPECT_EQ(c->parent(), a.get());
}

// Alpha is clamped, and the colour of a tinted kind carries its tint and
// the element's alpha, so an alpha tween through the colour fades it.
TEST(UiElementTest, ColourCarriesTintAndAlpha)
{
    engine::UiImage image;
    image.color = {1.0f, 0.5f, 0.25f, 1.0f};
    image.setAlpha(3.0f);
    EXPECT_FLOAT_EQ(image.alpha(), 1.0f);
    image.setColour({0.2f, 0.3f, 0.4f, 0.5f});
    EXPECT_FLOAT_EQ(image.alpha(), 0.5f);
    EXPECT_EQ(glm::vec3(image.color), glm::vec3(0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(image.colour().a, 0.5f);
}

} // namespace
