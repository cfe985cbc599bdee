#pragma once
#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasEvent.h"

// A canvas button that also tells its own listeners when a pointer goes
// down on it and when that pointer goes up. Everything else (the pressed
// look, the click event, interactable) is the engine button's.
//
// Each event is told after the button's own handling, so a listener of
// onPointDown sees the button already pressed. Listeners are added from
// code; a listener that throws is logged and the others still run. If a
// listener of the button's own events destroys the button, this widget's
// events are not told.
class CustomButton : public engine::CanvasButton {
public:
    using ButtonPointDownEvent = engine::CanvasEvent<>;
    using ButtonPointUpEvent = engine::CanvasEvent<>;

    ButtonPointDownEvent onPointDown;
    ButtonPointUpEvent onPointUp;

    // Called by the canvas event system.
    void handlePointerDown(const engine::CanvasPointerEvent& event) override;
    void handlePointerUp(const engine::CanvasPointerEvent& event) override;
};
