#pragma once
#include "platform/core/Screen.h"
#include "support/EngineFixture.h"

#include "platform/anim/TweenManager.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/canvas/CanvasEventSystem.h"
#include "platform/canvas/CanvasScaling.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchTracker.h"
#include "platform/render/Canvas2D.h"

#include <string>

// A real engine with input and tweens, a 720 x 1280 window and a helper to
// build canvas elements. Touches go in through Input's tracker, as a device
// would feed them, and reach the event system in the next frame.
class CanvasFixture : public EngineFixture {
protected:
    CanvasFixture()
    {
        engine::registerCanvasComponents();
        engine::Input::reset();
        engine::Screen::setSize(720, 1280);
        engine::Canvas2D::clear();
        engine.addSystem(input);
        engine.addSystem(tweens);
    }
    ~CanvasFixture() override
    {
        engine.removeSystem(tweens);
        engine.removeSystem(input);
        engine::Input::reset();
    }

    // A root screen canvas scaled to the 720 x 1280 logical size.
    engine::Canvas& makeCanvas(const std::string& name, int order = 0)
    {
        engine::SceneObject& object = world().createObject(name);
        auto* canvas = object.addComponent<engine::Canvas>();
        canvas->setSortingOrder(order);
        object.addComponent<engine::CanvasScaling>();
        return *canvas;
    }

    // An element with a RectLayout, centred anchors unless told otherwise.
    engine::RectLayout& element(const std::string& name, engine::SceneObject& parent, glm::vec2 size,
                                glm::vec2 position = glm::vec2(0.0f), glm::vec2 anchorMin = glm::vec2(0.5f),
                                glm::vec2 anchorMax = glm::vec2(0.5f), glm::vec2 pivot = glm::vec2(0.5f))
    {
        engine::SceneObject& object = world().createObject(name, &parent);
        auto* rt = object.addComponent<engine::RectLayout>();
        rt->sizeDelta = size;
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->setAnchoredPosition(position);
        return *rt;
    }

    // The element's rectangle in 2D layer pixels (top-left, y down), laid out
    // now at the current window size.
    engine::Rect2D screenRect(const engine::SceneObject& object)
    {
        auto* canvas = object.getComponentInParent<engine::Canvas>();
        if (!canvas)
            return {};
        auto* root = const_cast<engine::Canvas*>(canvas->rootCanvas());
        const auto& layout =
            root->layout({static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
        const auto* e = layout.find(object);
        return e ? e->screen : engine::Rect2D{-1, -1, -1, -1};
    }

    // Window pixels from the bottom-left, as Input reports touches.
    void press(glm::vec2 position, int finger = 0)
    {
        engine::Input::tracker().press(finger, position);
        runFrames(1);
    }
    void moveTo(glm::vec2 position, int finger = 0)
    {
        engine::Input::tracker().move(finger, position);
        runFrames(1);
    }
    void release(int finger = 0)
    {
        engine::Input::tracker().release(finger);
        runFrames(1);
    }
    void tap(glm::vec2 position, int finger = 0)
    {
        press(position, finger);
        release(finger);
    }

    engine::InputSystem input;
    engine::TweenManager tweens;
};
