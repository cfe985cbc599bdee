#pragma once
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InBounce,
    OutBounce,
};

// The easing curves: t in [0, 1] to eased progress, 0 at 0 and 1 at 1.
// The back curves overshoot by `overshoot` (1.70158 by default).
class Easing {
public:
    static constexpr float defaultOvershoot = 1.70158f;
    static float evaluate(Ease ease, float t, float overshoot = defaultOvershoot);
    // Names as in docs ("OutQuad", "InBack", ...); false if unknown.
    static bool parse(std::string_view name, Ease& out);
};

} // namespace engine
