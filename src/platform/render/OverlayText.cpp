#include "platform/render/OverlayText.h"

#include "platform/core/Ref.h"
#include "platform/core/Screen.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"
#include "platform/render/TextBlock.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Every label that has been created, in creation order; destroyed ones
// read as absent and are dropped as they are met.
std::vector<Ref<OverlayText>>& labels()
{
    static std::vector<Ref<OverlayText>> all;
    return all;
}

} // namespace

OverlayText::OverlayText() : block_(std::make_shared<TextBlock>()) {}

OverlayText::~OverlayText() = default;

void OverlayText::onCreate()
{
    Canvas2D::addRecorder(&OverlayText::recordAll);
    labels().emplace_back(this);
}

void OverlayText::recordAll()
{
    auto& all = labels();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const Ref<OverlayText>& label) {
                                 OverlayText* live = label.get();
                                 if (live)
                                     live->record();
                                 return live == nullptr;
                             }),
              all.end());
}

void OverlayText::record()
{
    if (!isActiveAndEnabled() || text.empty())
        return;
    auto font = Font::defaultFont();
    if (!font)
        return;
    const TextAlign how = align == 1 ? TextAlign::Center : align == 2 ? TextAlign::Right : TextAlign::Left;
    // Asking for the list first empties it of the last frame's commands,
    // which hold the block; a block still held elsewhere is left as it was.
    DrawList2D& list = Canvas2D::layer(sortingOrder);
    if (block_.use_count() > 1)
        block_ = std::make_shared<TextBlock>(*block_);
    block_->update(text, std::move(font), size, width > 0.0f ? width : 0.0f, how);
    const glm::vec2 measured = block_->size();
    const float w = width > 0.0f ? width : measured.x;
    glm::vec2 at = position;
    if (at.x < 0.0f)
        at.x += static_cast<float>(Screen::width()) - w;
    if (at.y < 0.0f)
        at.y += static_cast<float>(Screen::height()) - measured.y;
    const Rect2D box{at.x, at.y, w, measured.y};
    if (backgroundColor.a > 0.0f) {
        const float pad = size * 0.35f;
        list.fillRoundedRect({box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad}, pad,
                             backgroundColor);
    }
    list.text(box, std::shared_ptr<const TextBlock>(block_), color, VerticalAlign::Top);
}

} // namespace engine
