/*
 * Keeps one page of a named set selected and pushes that page's look onto elements. Settings sit
 * in one list per page, filled through addSetting(). A change of index goes through apply(), which
 * writes the values, and then to the listeners, which therefore find the elements already updated.
 * Targets are held weakly, so a controller does not keep elements alive.
 */
#include "platform/ui/UiController.h"

#include "platform/core/Log.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTextField.h"

#include <exception>

namespace engine {

// settings_ is sized from the member pages_, which is declared earlier and so already initialised.
// Having one list per page lets apply() index settings_ without a check of its own.
UiController::UiController(std::string name, std::vector<std::string> pages)
    : name_(std::move(name)), pages_(std::move(pages)), settings_(pages_.size())
{
    if (!pages_.empty())
        selected_ = 0;
}

const std::string& UiController::selectedPage() const
{
    // Static because a reference is returned: it must outlive the call.
    static const std::string none;
    return selected_ >= 0 ? pages_[static_cast<std::size_t>(selected_)] : none;
}

bool UiController::hasPage(std::string_view page) const
{
    for (const auto& p : pages_) {
        if (p == page)
            return true;
    }
    return false;
}

bool UiController::setSelectedPage(std::string_view page)
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i] == page)
            return setSelectedIndex(static_cast<int>(i));
    }
    Log::warning("UI controller '" + name_ + "' has no page '" + std::string(page) + "'");
    return false;
}

bool UiController::setSelectedIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(pages_.size())) {
        Log::warning("UI controller '" + name_ + "' has no page " + std::to_string(index));
        return false;
    }
    // Counts as success, but the page is not applied again, so values changed on its elements
    // since then stay.
    if (index == selected_)
        return true;
    // Updated before the listeners run, so they can read both ends of the change: going from page
    // 0 to page 2 gives previous 0 and selected 2.
    previous_ = selected_;
    selected_ = index;
    apply(index);
    // A snapshot: a listener may add or remove listeners.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        try {
            listener(*this);
        } catch (const std::exception& e) {
            Log::exception("UI controller '" + name_ + "' listener: " + e.what(), Log::currentStackTrace());
        } catch (...) {
            Log::exception("UI controller '" + name_ + "' listener threw", Log::currentStackTrace());
        }
    }
    return true;
}

std::size_t UiController::addListener(Listener listener)
{
    const std::size_t id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UiController::removeListener(std::size_t id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void UiController::addSetting(int page, Setting setting)
{
    // A setting for a page that does not exist is dropped without a warning.
    if (page >= 0 && page < static_cast<int>(settings_.size()))
        settings_[static_cast<std::size_t>(page)].push_back(std::move(setting));
}

void UiController::selectInitial(int index)
{
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return;
    // There is no test for the page already selected. The constructor picks page 0 without
    // applying anything, so this call is what gives that page its look. previous_ is left alone.
    selected_ = index;
    apply(index);
}

void UiController::apply(int index)
{
    for (const Setting& s : settings_[static_cast<std::size_t>(index)]) {
        // An element that is gone is skipped, and the page's other settings still apply.
        auto target = s.target.lock();
        if (!target)
            continue;
        if (s.look.visible)
            target->setVisible(*s.look.visible);
        if (s.look.position)
            target->setPosition(*s.look.position);
        if (s.look.alpha)
            target->setAlpha(*s.look.alpha);
        if (s.look.scale)
            target->setScale(*s.look.scale);
        if (s.look.rotation)
            target->setRotation(*s.look.rotation);
        if (s.look.colour) {
            // The page's look: the tint of the kinds that have one; alpha stays the element's own.
            if (auto* image = dynamic_cast<UiImage*>(target.get()))
                image->color = *s.look.colour;
            else if (auto* text = dynamic_cast<UiTextField*>(target.get()))
                text->color = *s.look.colour;
        }
        // Text goes to a text field's content or a button's title; for other kinds it is ignored.
        if (s.look.text) {
            if (auto* text = dynamic_cast<UiTextField*>(target.get()))
                text->setText(*s.look.text);
            else if (auto* button = dynamic_cast<UiButton*>(target.get()))
                button->setTitle(*s.look.text);
        }
    }
}

} // namespace engine
