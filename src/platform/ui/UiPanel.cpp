/*
 * Ties a scene component's life to a UI tree and to its layer in UiRoot. Setters called before
 * creation only store their values; onCreate does the first build, and a later change of package
 * or component builds again. showLayer and hideLayer keep at most one layer registered, with
 * layer_ at 0 when there is none. Each frame onFrame drives the shared root and onAfterFrame draws
 * the tree.
 */
#include "platform/ui/UiPanel.h"

#include "platform/render/Canvas2D.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackage.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiRoot.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiPanel::UiPanel() = default;

UiPanel::~UiPanel()
{
    hideLayer();
}

void UiPanel::setPackagePath(std::string path)
{
    packagePath_ = std::move(path);
    if (created_)
        build();
}

void UiPanel::setComponentName(std::string name)
{
    componentName_ = std::move(name);
    if (created_)
        build();
}

std::string UiPanel::packageName() const
{
    const std::size_t slash = packagePath_.rfind('/');
    return slash == std::string::npos ? packagePath_ : packagePath_.substr(slash + 1);
}

void UiPanel::setSortingOrder(int order)
{
    sortingOrder_ = order;
    if (layer_)
        UiRoot::setLayerOrder(layer_, order);
}

void UiPanel::setColour(const glm::vec4& colour)
{
    // Only alpha is kept. The finite test is needed because clamp would let a NaN through.
    alpha_ = std::isfinite(colour.a) ? std::clamp(colour.a, 0.0f, 1.0f) : 1.0f;
}

void UiPanel::build()
{
    // Clears layer_ as well; with an old id left in it, showLayer would not register the new tree.
    hideLayer();
    ui_.reset();
    if (!packagePath_.empty() && UiPackages::addPackage(packagePath_))
        ui_ = UiPackages::createObject(packagePath_, componentName_);
    if (isActiveAndEnabled())
        showLayer();
}

void UiPanel::showLayer()
{
    if (ui_ && !layer_)
        layer_ = UiRoot::addLayer(ui_, sortingOrder_, "panel '" + sceneObject().name() + "' (" + packagePath_ + ")");
}

void UiPanel::hideLayer()
{
    if (layer_)
        UiRoot::removeLayer(layer_);
    layer_ = 0;
}

void UiPanel::onCreate()
{
    created_ = true;
    build();
}

void UiPanel::onEnable()
{
    if (created_)
        showLayer();
}

void UiPanel::onDisable()
{
    hideLayer();
}

void UiPanel::onFrame()
{
    UiRoot::frame();
}

void UiPanel::onAfterFrame()
{
    if (ui_ && alpha_ > 0.0f && Canvas2D::isCollected())
        ui_->draw(Canvas2D::layer(sortingOrder_), UiRoot::uiToWindow(), alpha_);
}

void UiPanel::onDestroy()
{
    hideLayer();
}

} // namespace engine
