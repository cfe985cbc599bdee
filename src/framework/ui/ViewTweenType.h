#pragma once

namespace qvo::UI {

// How a view's tween element enters and leaves. Unscoped: the values carry
// the type's name already.
enum ViewTweenType : int {
    ViewTweenType_none = -1,    // no tween
    ViewTweenType_upTodown = 0, // slides in downwards from above, leaves upwards
    ViewTweenType_sale = 1,     // grows from scale 0, shrinks to scale 0
    ViewTweenType_lTor = 2,     // slides in rightwards from the left, leaves to the left
    ViewTweenType_rTol = 3,     // slides in leftwards from the right, leaves to the right
    ViewTweenType_max = 4,      // count marker, no tween
};

} // namespace qvo::UI
