#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class UiButton;
class UiController;
class UiElement;
class UiTransition;
} // namespace engine
namespace qvo::UI {
class PackageBaseUI;
}

// What the three screens share when they take hold of their package: finding
// the elements they bind, with one error line for each that is missing, and
// buttons whose clicks are traced with the view that took them.
//
// A screen checks nothing else: a control that is not in the package is
// left unbound (nullptr) and every use of it does nothing.
class ScreenWidgets {
public:
    // The package file of a screen's panel, "Panels/ui_main.xml", for
    // messages; the view object's name when it has no panel.
    static std::string packageFile(const qvo::UI::PackageBaseUI& screen);
    // The package name of the screen's panel ("ui_main"); "" without a panel.
    static std::string packageName(const qvo::UI::PackageBaseUI& screen);
    // Makes the tree its panel shows the screen's main view and returns its
    // root; nullptr, with the error "<package file>: the package could not
    // be built; <view> shows nothing", when there is none.
    static engine::UiElement* takeMainView(qvo::UI::PackageBaseUI& screen);
    // The name the trace gives the screen: its view table name, or its
    // object's name before the manager has pushed it.
    static std::string viewLabel(const qvo::UI::PackageBaseUI& screen);

    // The first element of that name below `root` (depth first), of kind T;
    // nullptr with the error "<package file>: no <what> '<name>'; <view>
    // leaves it unbound" when there is none, or "... '<name>' is not a
    // <what> ..." when it is of another kind. Nothing is logged when `root`
    // is absent: the screen has reported its package already.
    template <class T>
    static T* bind(const qvo::UI::PackageBaseUI& screen, engine::UiElement* root, std::string_view name,
                   std::string_view what)
    {
        engine::UiElement* found = find(screen, root, name, what);
        T* typed = dynamic_cast<T*>(found);
        if (found && !typed)
            wrongKind(screen, name, what);
        return typed;
    }
    // The controller of that name on `root`; nullptr with an error line.
    static engine::UiController* controller(const qvo::UI::PackageBaseUI& screen, engine::UiElement* root,
                                            std::string_view name);
    // The transition of that name on `owner`; nullptr with an error line.
    static engine::UiTransition* transition(const qvo::UI::PackageBaseUI& screen, engine::UiElement* owner,
                                            std::string_view name);

    // Adds `handler` to the clicks of `button` (nothing when it is absent).
    // Each click first writes a "button" trace line with the button's name
    // and the screen's view name and id.
    static void onClick(qvo::UI::PackageBaseUI& screen, engine::UiButton* button, std::function<void()> handler);

    // Sizes `backdrop` (a direct child of the package's root) to cover the
    // whole window, the bands of a window that is not 9:16 included.
    static void coverWindow(engine::UiElement* backdrop);

    // Moves `element` (pivot at its centre, a direct child of a group at the
    // package's origin) so its top sits `margin` units under the window's
    // top edge, centred across, scaled down (never up) to at most
    // `heightShare` of the window's height and 0.9 of its width. Tall
    // windows have bands above the 720 x 1280 layout; this reaches into them.
    static void fitUnderWindowTop(engine::UiElement* element, float margin, float heightShare);

    // Shows or hides `element`; nothing when it is absent.
    static void show(engine::UiElement* element, bool visible);

    // The text table's text of `key` with {0}, {1}, ... filled from
    // `values`; `fallback` (filled the same way) when the table is not
    // loaded or lacks the key, so a screen reads in English without one.
    static std::string localized(const std::string& key, const std::string& fallback,
                                 const std::vector<std::string>& values = {});

private:
    static engine::UiElement* find(const qvo::UI::PackageBaseUI& screen, engine::UiElement* root, std::string_view name,
                                   std::string_view what);
    static void missing(const qvo::UI::PackageBaseUI& screen, std::string_view name, std::string_view what);
    static void wrongKind(const qvo::UI::PackageBaseUI& screen, std::string_view name, std::string_view what);
};
