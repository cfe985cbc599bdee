#include "support/ViewFixture.h"

#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/RectLayout.h"
#include "widgets/CustomScrollRect.h"

#include <string>
#include <vector>

namespace {

// A 300 x 400 viewport at the window's centre onto 300 x 1000 content whose
// top lies on the viewport's top (window y 840).
const char* const listView = R"(
    <object name="list">
      <component type="RectLayout" sizeDelta="300 400"/>
      <component type="CanvasImage"/>
      <component type="CustomScrollRect" content="ui_list/list/content" horizontal="false" vertical="true"/>
      <object name="content">
        <component type="RectLayout" anchorMin="0.5 1" anchorMax="0.5 1" pivot="0.5 1" sizeDelta="300 1000"/>
      </object>
    </object>)";

class CustomScrollRectTest : public ViewFixture {
protected:
    CustomScrollRect& list()
    {
        engine::SceneObject* root = view("ui_list", listView);
        EXPECT_NE(root, nullptr);
        CustomScrollRect* s = root->find("list")->getComponent<CustomScrollRect>();
        EXPECT_NE(s, nullptr);
        return *s;
    }

    static std::string at(glm::vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

    std::vector<std::string> log;
};

// Catches drag events that carry the scroll position instead of the
// pointer's window position, that fire after the view's own handling (the
// listener sees the view already dragging, or no longer dragging), and a
// widget that loses the content field or the scrolling of its base.
TEST_F(CustomScrollRectTest, DragEventsCarryThePointerAndComeFirst)
{
    CustomScrollRect& s = list();
    ASSERT_NE(s.content.get(), nullptr);
    auto* content = s.content.get();
    s.OnStartDragHandler.add([&](glm::vec2 p) {
        log.push_back("start " + at(p) + (s.isDragging() ? " dragging" : " idle") +
                      " y=" + std::to_string(int(content->anchoredPosition().y)));
    });
    s.onBeginDrag.add([&](glm::vec2 p) { log.push_back("begin " + at(p)); });
    s.OnEndDragHandler.add(
        [&](glm::vec2 p) { log.push_back("end " + at(p) + (s.isDragging() ? " dragging" : " idle")); });
    s.onEndDrag.add([&](glm::vec2 p) { log.push_back("baseEnd " + at(p)); });

    press({360, 700});
    moveTo({360, 705}); // under the drag threshold
    EXPECT_TRUE(log.empty());
    moveTo({360, 850});
    moveTo({360, 900});
    release();
    EXPECT_EQ(log, std::vector<std::string>(
                       {"start 360,850 idle y=0", "begin 360,850", "end 360,900 dragging", "baseEnd 360,900"}));
    EXPECT_FALSE(s.isDragging());
    EXPECT_NEAR(content->anchoredPosition().y, 200.0f, 1e-3f); // the whole way from the press
}

// Catches the view's own handling run on a widget a listener destroyed.
TEST_F(CustomScrollRectTest, AListenerMayDestroyTheView)
{
    CustomScrollRect& s = list();
    int begun = 0;
    s.onBeginDrag.add([&begun](glm::vec2) { ++begun; });
    s.OnStartDragHandler.add([this, &s](glm::vec2) { world().destroyImmediate(s.sceneObject()); });
    press({360, 700});
    moveTo({360, 850});
    release();
    EXPECT_EQ(begun, 0);
    EXPECT_EQ(world().find("ui_list/list"), nullptr);
}

} // namespace
