/*
 * Keeps the element tree and does the geometry, drawing and touch search over it. localToParent()
 * is the shared base: drawTree() pushes it on the way down, and hitTest() inverts it to bring a
 * point into each element's own units, so what is seen and what is touched agree. Parents own
 * their children through shared pointers, while `parent_` is a plain back pointer that addChild(),
 * removeChild() and the destructor keep right.
 */
#include "platform/ui/UiElement.h"

#include "platform/render/DrawList2D.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiTransition.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// GLM matrices are indexed by column, so m[2] is the translation column.
glm::mat3 translation(glm::vec2 t)
{
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

glm::mat3 scaling(glm::vec2 s)
{
    glm::mat3 m(1.0f);
    m[0][0] = s.x;
    m[1][1] = s.y;
    return m;
}

// Clockwise on screen: y grows downwards.
glm::mat3 rotating(float degrees)
{
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c, s, 0.0f);
    m[1] = glm::vec3(-s, c, 0.0f);
    return m;
}

// The 1 as third component makes the translation count. The matrices are affine, so no division is
// needed afterwards.
glm::vec2 apply(const glm::mat3& m, glm::vec2 p)
{
    const glm::vec3 r = m * glm::vec3(p, 1.0f);
    return {r.x, r.y};
}

} // namespace

UiElement::UiElement(Kind kind) : kind_(kind)
{
    touchable_ = kind == Kind::Button || kind == Kind::Slider;
}

// A child can outlive its parent when someone else shares it; its back pointer must not be left
// dangling.
UiElement::~UiElement()
{
    for (auto& c : children_)
        c->parent_ = nullptr;
}

const char* UiElement::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Component: return "component";
    case Kind::Image: return "image";
    case Kind::Loader: return "loader";
    case Kind::TextField: return "text";
    case Kind::Button: return "button";
    case Kind::Slider: return "slider";
    case Kind::Group: return "group";
    }
    return "component";
}

void UiElement::setAlpha(float alpha)
{
    // std::clamp would let NaN through, so any value that is not finite becomes fully opaque.
    alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
}

bool UiElement::visibleInTree() const
{
    for (const UiElement* e = this; e; e = e->parent_) {
        if (!e->visible_)
            return false;
    }
    return true;
}

glm::vec4 UiElement::colour() const
{
    return glm::vec4(tint(), alpha_);
}

void UiElement::setColour(const glm::vec4& colour)
{
    setTint(glm::vec3(colour));
    setAlpha(colour.a);
}

UiElement* UiElement::childAt(std::size_t index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

UiElement* UiElement::child(std::string_view name) const
{
    for (const auto& c : children_) {
        if (c->name_ == name)
            return c.get();
    }
    return nullptr;
}

// "a/b" takes child "a", then its child "b". A trailing slash is ignored, but a leading or doubled
// one looks for a child with an empty name.
UiElement* UiElement::findPath(std::string_view path) const
{
    const UiElement* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        at = at->child(part);
        if (!at)
            return nullptr;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<UiElement*>(at);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
UiElement* UiElement::findDescendant(std::string_view name) const
{
    for (const auto& c : children_) {
        if (c->name_ == name)
            return c.get();
        if (UiElement* deeper = c->findDescendant(name))
            return deeper;
    }
    return nullptr;
}

bool UiElement::addChild(std::shared_ptr<UiElement> child)
{
    if (!child)
        return false;
    // A cycle would make the walks along `parent_` endless and keep the elements alive through
    // each other.
    for (const UiElement* e = this; e; e = e->parent_) {
        if (e == child.get())
            return false;
    }
    // Adding a child again to the same parent moves it to the end, so it is then drawn on top. The
    // `child` argument keeps it alive in between.
    if (child->parent_)
        child->parent_->removeChild(child.get());
    child->parent_ = this;
    children_.push_back(std::move(child));
    return true;
}

std::shared_ptr<UiElement> UiElement::removeChild(UiElement* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end())
        return nullptr;
    std::shared_ptr<UiElement> removed = std::move(*it);
    children_.erase(it);
    removed->parent_ = nullptr;
    return removed;
}

UiController* UiElement::controller(std::string_view name) const
{
    for (const auto& c : controllers_) {
        if (c->name() == name)
            return c.get();
    }
    return nullptr;
}

UiTransition* UiElement::transition(std::string_view name) const
{
    for (const auto& t : transitions_) {
        if (t->name() == name)
            return t.get();
    }
    return nullptr;
}

void UiElement::addController(std::shared_ptr<UiController> controller)
{
    if (controller)
        controllers_.push_back(std::move(controller));
}

void UiElement::addTransition(std::shared_ptr<UiTransition> transition)
{
    if (transition)
        transitions_.push_back(std::move(transition));
}

glm::mat3 UiElement::localToParent(bool withRotation) const
{
    // Read the product from right to left: pivot to the origin, scale, rotate, then move into
    // place. With position (10, 20), size (100, 50), pivot (0.5, 0.5), scale 2 and no rotation,
    // the pivot lands on (60, 45) and the corner (0, 0) on (-40, -5).
    const glm::vec2 pivotPoint = pivot_ * size_;
    glm::mat3 m = translation(position_ + pivotPoint);
    if (withRotation && rotation_ != 0.0f)
        m = m * rotating(rotation_);
    return m * scaling(scale_) * translation(-pivotPoint);
}

glm::mat3 UiElement::localToRoot(bool withRotation) const
{
    glm::mat3 m = localToParent(withRotation);
    // Stops before the root, whose own placement is left out; for a direct child of the root the
    // result is just localToParent().
    for (const UiElement* e = parent_; e && e->parent_; e = e->parent_)
        m = e->localToParent(withRotation) * m;
    return m;
}

bool UiElement::containsRootPoint(glm::vec2 rootPoint) const
{
    const glm::mat3 toRoot = localToRoot(true);
    // The determinant is the product of all the scales on the way, so near zero the matrix cannot
    // be inverted.
    if (std::abs(glm::determinant(toRoot)) < 1e-12f)
        return false;
    const glm::vec2 local = apply(glm::inverse(toRoot), rootPoint);
    // The right and bottom edges are excluded, so two elements side by side do not both claim
    // their shared edge.
    return local.x >= 0.0f && local.y >= 0.0f && local.x < size_.x && local.y < size_.y;
}

UiElement* UiElement::hitTest(glm::vec2 point)
{
    if (!visible_)
        return nullptr;
    const glm::mat3 toParent = localToParent(true);
    if (std::abs(glm::determinant(toParent)) < 1e-12f)
        return nullptr; // scaled to nothing: nothing to touch
    const glm::vec2 local = apply(glm::inverse(toParent), point);
    // Later children are drawn on top, so they are asked first. They are asked even when the point
    // lies outside this element's rectangle.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        // A holding element answers for its subtree even when it is not touchable itself. With
        // nested holders the outermost wins, as each level replaces the hit on the way up.
        if (UiElement* hit = (*it)->hitTest(local))
            return childrenTakeTouches_ ? hit : this;
    }
    if (touchable_ && local.x >= 0.0f && local.y >= 0.0f && local.x < size_.x && local.y < size_.y)
        return this;
    return nullptr;
}

Rect2D UiElement::windowRect(const glm::mat3& toWindow) const
{
    // All four corners are needed, because rotation or a negative scale can make any of them the
    // extreme one.
    const glm::vec2 corners[4] = {apply(toWindow, {0.0f, 0.0f}), apply(toWindow, {size_.x, 0.0f}),
                                  apply(toWindow, {0.0f, size_.y}), apply(toWindow, size_)};
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const glm::vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void UiElement::draw(DrawList2D& list, const glm::mat3& toWindow, float parentAlpha) const
{
    if (!visible_ || parentAlpha * alpha_ <= 0.0f)
        return;
    // Pushed once for the whole tree; drawTree() nests each element's own transform inside it.
    list.pushTransform(Transform2D::fromMatrix(toWindow));
    drawTree(list, parentAlpha);
    list.popTransform();
}

void UiElement::drawTree(DrawList2D& list, float parentAlpha) const
{
    const float a = parentAlpha * alpha_;
    // Leaves before the push, so pushes and pops stay paired. Alpha multiplies per level: 0.5
    // under a parent at 0.5 draws at 0.25.
    if (!visible_ || a <= 0.0f)
        return;
    list.pushTransform(Transform2D::fromMatrix(localToParent(true)));
    drawSelf(list, a);
    for (const auto& c : children_)
        c->drawTree(list, a);
    list.popTransform();
}

std::string UiElement::clickRefusal() const
{
    if (!visibleInTree())
        return "it is hidden";
    if (!touchable_)
        return "it does not take touches";
    // Starts at the parent: an element that holds its children's touches can still be clicked
    // itself.
    for (const UiElement* e = parent_; e; e = e->parent_) {
        if (!e->childrenTakeTouches_)
            return "its view is still opening or already closing";
    }
    return {};
}

} // namespace engine
