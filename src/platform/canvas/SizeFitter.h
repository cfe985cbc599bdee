#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

// Keeps its element's width and/or height at the preferred size of the
// graphic on the same object (a text label's measured size, an image's
// sprite size). Applied by the layout, before the element's rectangle is
// worked out, so it wins over a size set from code.
class SizeFitter : public Component {
public:
    enum class Fit { Unconstrained = 0, PreferredSize = 1 };

    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Unconstrained;

    // Sets the RectLayout's sizeDelta for a parent of `parentSize`; the
    // width first, since a wrapping text's height depends on it. Nothing
    // without a RectLayout or a graphic.
    void apply(glm::vec2 parentSize) const;
};

} // namespace engine
