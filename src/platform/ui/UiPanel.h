#pragma once
#include "platform/anim/Colourable.h"
#include "platform/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class UiElement;

// Shows a UI package's component on the 2D layer, above the 3D scene, at
// its sorting order among the other 2D layers (higher is in front). Its
// template fields: "package" (resource path, "Panels/demo"), "component"
// (empty: the package's main component) and "sortingOrder".
//
// At creation it registers the package (and the packages it uses) and
// builds the tree; a package that cannot be read leaves ui() absent with the
// error logged. While active and enabled it is a layer of the UI root: it
// takes touches and scripted clicks, and the first panel to run each frame
// lets the root route the touch and advance transitions. It draws in its
// after-frame hook while the 2D layer is collected (Canvas2D::isCollected;
// not headless). Its alpha (Colourable, so Tweens::alphaTo fades it)
// multiplies the whole tree's.
class UiPanel : public Component, public Colourable {
public:
    UiPanel();
    ~UiPanel() override;

    const std::string& packagePath() const { return packagePath_; }
    // Rebuilds the tree when the panel exists already.
    void setPackagePath(std::string path);
    const std::string& componentName() const { return componentName_; }
    void setComponentName(std::string name);
    // The package's name: the last part of its path ("demo").
    std::string packageName() const;
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order);

    // The root element shown; nullptr when the package could not be built.
    UiElement* ui() const { return ui_.get(); }
    const std::shared_ptr<UiElement>& uiShared() const { return ui_; }

    glm::vec4 colour() const override { return glm::vec4(1.0f, 1.0f, 1.0f, alpha_); }
    void setColour(const glm::vec4& colour) override;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onAfterFrame() override;
    void onDestroy() override;

private:
    void build();
    void showLayer();
    void hideLayer();

    std::string packagePath_;
    std::string componentName_;
    int sortingOrder_ = 0;
    float alpha_ = 1.0f;
    std::shared_ptr<UiElement> ui_;
    std::uint64_t layer_ = 0;
    bool created_ = false;
};

} // namespace engine
