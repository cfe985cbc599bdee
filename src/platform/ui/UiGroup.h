#pragma once
#include "platform/ui/UiElement.h"

namespace engine {

// A group: its members are its children. It draws nothing itself; hiding
// it hides all its members and their touches, fading it fades them.
class UiGroup : public UiElement {
public:
    UiGroup() : UiElement(Kind::Group) {}
};

} // namespace engine
