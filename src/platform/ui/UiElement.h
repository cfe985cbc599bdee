#pragma once
#include "platform/anim/Colourable.h"
#include "platform/render/Rect2D.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DrawList2D;
class UiController;
class UiTransition;

// One element of a UI package's tree. Coordinates are logical UI units
// (the UI root is 720 x 1280), from the top-left of the parent, y down.
//
// `position` places the element's top-left corner as it would sit with
// scale 1 and no rotation; scale and rotation turn around the pivot
// (0..1 of the size, (0, 0) the top-left). Alpha multiplies down the tree,
// and an invisible element hides its whole subtree from drawing and touches.
//
// Elements live in shared ownership: the tree holds its children, a panel
// holds the root. A raw pointer obtained from child() stays valid while the
// element is in the tree.
class UiElement : public Colourable, public std::enable_shared_from_this<UiElement> {
public:
    enum class Kind { Component, Image, Loader, TextField, Button, Slider, Group };

    explicit UiElement(Kind kind = Kind::Component);
    ~UiElement() override;
    UiElement(const UiElement&) = delete;
    UiElement& operator=(const UiElement&) = delete;

    Kind kind() const { return kind_; }
    static const char* kindName(Kind kind);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    glm::vec2 position() const { return position_; }
    void setPosition(glm::vec2 position) { position_ = position; }
    glm::vec2 size() const { return size_; }
    virtual void setSize(glm::vec2 size) { size_ = glm::max(size, glm::vec2(0.0f)); }
    float width() const { return size_.x; }
    float height() const { return size_.y; }
    glm::vec2 pivot() const { return pivot_; }
    void setPivot(glm::vec2 pivot) { pivot_ = pivot; }
    glm::vec2 scale() const { return scale_; }
    void setScale(glm::vec2 scale) { scale_ = scale; }
    // Degrees, clockwise on screen.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    // 0..1; values outside are clamped.
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Whether the element itself takes touches (buttons and sliders do by
    // default; a touchable image swallows touches, as a modal backdrop).
    // It says nothing about the children.
    bool touchable() const { return touchable_; }
    void setTouchable(bool touchable) { touchable_ = touchable; }
    // Visible, and so are all its ancestors.
    bool visibleInTree() const;
    // While false, the element holds its subtree's touches itself: a touch
    // on a descendant lands on this element (taken from the game, pressing
    // nothing), and scripted clicks inside are refused. A view that is still
    // moving in, or already leaving, is held so. True by default.
    bool childrenTakeTouches() const { return childrenTakeTouches_; }
    void setChildrenTakeTouches(bool take) { childrenTakeTouches_ = take; }

    // Colourable: rgb is the tint of the kinds that have one (white for the
    // others), a is alpha(). Alpha tweens fade elements through this.
    glm::vec4 colour() const override;
    void setColour(const glm::vec4& colour) override;

    UiElement* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    // nullptr when out of range.
    UiElement* childAt(std::size_t index) const;
    // The first direct child of that name, or nullptr.
    UiElement* child(std::string_view name) const;
    // A descendant by "a/b/c" path of child names, or nullptr; "" is this element.
    UiElement* findPath(std::string_view path) const;
    // The first descendant of that name, depth-first in child order, or nullptr.
    UiElement* findDescendant(std::string_view name) const;
    // Takes the element out of its former parent. Adding an ancestor of
    // this element (or itself) is refused with false.
    bool addChild(std::shared_ptr<UiElement> child);
    // The removed child, or nullptr when it is not a child of this element.
    std::shared_ptr<UiElement> removeChild(UiElement* child);
    const std::vector<std::shared_ptr<UiElement>>& children() const { return children_; }

    // The typed child or nullptr (wrong kind, or none of that name).
    template <class T>
    T* childAs(std::string_view name) const
    {
        return dynamic_cast<T*>(child(name));
    }

    // Controllers and transitions declared on this element, by name; nullptr when none.
    UiController* controller(std::string_view name) const;
    UiTransition* transition(std::string_view name) const;
    void addController(std::shared_ptr<UiController> controller);
    void addTransition(std::shared_ptr<UiTransition> transition);
    const std::vector<std::shared_ptr<UiController>>& controllers() const { return controllers_; }
    const std::vector<std::shared_ptr<UiTransition>>& transitions() const { return transitions_; }

    // Local (0..width, 0..height) to parent coordinates, as a 2D affine
    // matrix (third row 0 0 1). With `withRotation` false the rotation is
    // left out. Drawing and hit-testing both use the whole matrix.
    glm::mat3 localToParent(bool withRotation = true) const;
    // Local to the coordinates of the tree's root element.
    glm::mat3 localToRoot(bool withRotation = true) const;

    // The deepest visible, touchable element under `point` (in this
    // element's parent's coordinates), topmost child first; nullptr for none.
    UiElement* hitTest(glm::vec2 point);
    // True if the point (in root coordinates) lies in this element's turned, scaled rectangle.
    bool containsRootPoint(glm::vec2 rootPoint) const;

    // Records this element and its subtree; `toWindow` maps this element's
    // parent coordinates to window pixels, `parentAlpha` is the product of
    // the ancestors' alpha. Each element records in its own units under a
    // transform pushed on the list (position, pivot, scale and rotation, as
    // hitTest() uses them), after whatever the list had in force; the list's
    // transforms are as they were when it returns.
    void draw(DrawList2D& list, const glm::mat3& toWindow, float parentAlpha) const;

    // Pointer events of the UI root; points are local to this element.
    virtual void pointerDown(glm::vec2 local) {}
    virtual void pointerMove(glm::vec2 local, bool inside) {}
    virtual void pointerUp(glm::vec2 local, bool inside) {}
    virtual void pointerCancel() {}
    // Whether a scripted click would be refused, and why ("" when it may be pressed).
    virtual std::string clickRefusal() const;
    // A press and release in one go, as a scripted click does.
    virtual void click() {}

    // The window rectangle of this element's local (0, 0, width, height)
    // under `toWindow` (the bounding box of the corners).
    Rect2D windowRect(const glm::mat3& toWindow) const;

protected:
    // Draws what this element itself shows in its local units, the
    // rectangle (0, 0, width, height); the list's transform takes it to the
    // window. Lengths (radii, nine-slice borders, text sizes) are UI units
    // too, so they scale with the window and the element.
    virtual void drawSelf(DrawList2D& list, float alpha) const {}
    // Rgb used by colour(); kinds with a tint override both.
    virtual glm::vec3 tint() const { return glm::vec3(1.0f); }
    virtual void setTint(const glm::vec3&) {}

private:
    void drawTree(DrawList2D& list, float parentAlpha) const;

    Kind kind_;
    std::string name_;
    glm::vec2 position_{0.0f};
    glm::vec2 size_{0.0f};
    glm::vec2 pivot_{0.0f};
    glm::vec2 scale_{1.0f};
    float rotation_ = 0.0f;
    float alpha_ = 1.0f;
    bool visible_ = true;
    bool touchable_ = false;
    bool childrenTakeTouches_ = true;
    UiElement* parent_ = nullptr;
    std::vector<std::shared_ptr<UiElement>> children_;
    std::vector<std::shared_ptr<UiController>> controllers_;
    std::vector<std::shared_ptr<UiTransition>> transitions_;
};

} // namespace engine
