/*
 * Enters both widgets in the component registry under their type names, each tied to its engine
 * base.
 */
#include "widgets/WidgetComponents.h"

#include "platform/canvas/CanvasComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "widgets/CustomButton.h"
#include "widgets/CustomScrollRect.h"

void registerWidgetComponents()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Comes before the entries below because they inherit from CanvasButton and CanvasScrollView.
    engine::registerCanvasComponents();
    engine::ComponentRegistry::add<CustomButton>("CustomButton").inherit<engine::CanvasButton>("CanvasButton");
    engine::ComponentRegistry::add<CustomScrollRect>("CustomScrollRect")
        .inherit<engine::CanvasScrollView>("CanvasScrollView");
}
