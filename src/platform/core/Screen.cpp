/*
 * Holds the one picture size shared by the process and derives the reference scale from it.
 */
#include "platform/core/Screen.h"

#include <algorithm>

namespace engine {
namespace {

struct Size {
    int width = 540;
    int height = 960;
};

Size& size()
{
    static Size s;
    return s;
}

} // namespace

int Screen::width()
{
    return size().width;
}

int Screen::height()
{
    return size().height;
}

float Screen::pixelsPerReferenceUnit(float width, float height)
{
    // A 1080 x 1280 picture gives min(1.5, 1.0) = 1.0. The lower bound keeps the result above zero
    // for callers that divide by it.
    return std::max(std::min(width / referenceWidth, height / referenceHeight), 1e-6f);
}

float Screen::pixelsPerReferenceUnit()
{
    return pixelsPerReferenceUnit(static_cast<float>(width()), static_cast<float>(height()));
}

void Screen::setSize(int width, int height)
{
    size().width = std::max(1, width);
    size().height = std::max(1, height);
}

} // namespace engine
