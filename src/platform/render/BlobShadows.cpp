#include "platform/render/BlobShadows.h"

#include <algorithm>

namespace engine {

std::vector<BlobShadows::Blob> BlobShadows::place(const std::vector<Bounds>& objects, float strength)
{
    std::vector<Blob> blobs;
    std::vector<const Bounds*> receivers;
    for (const Bounds& b : objects) {
        if (b.receives && !b.casts)
            receivers.push_back(&b);
    }
    for (const Bounds& caster : objects) {
        if (!caster.casts)
            continue;
        const glm::vec2 at((caster.min.x + caster.max.x) * 0.5f, (caster.min.z + caster.max.z) * 0.5f);
        float best = 0.0f;
        bool found = false;
        for (const Bounds* r : receivers) {
            if (at.x < r->min.x || at.x > r->max.x || at.y < r->min.z || at.y > r->max.z)
                continue;
            const float top = r->max.y;
            if (top <= caster.min.y + restingOverlap && (!found || top > best)) {
                best = top;
                found = true;
            }
        }
        if (!found)
            continue;
        const float fade = std::clamp(1.0f - (caster.min.y - best) / fadeHeight, 0.0f, 1.0f);
        if (fade <= 0.0f)
            continue;
        const float size = std::max(caster.max.x - caster.min.x, caster.max.z - caster.min.z);
        blobs.push_back(Blob{glm::vec3(at.x, best, at.y), size * (0.65f + 0.15f * (1.0f - fade)), strength * fade});
    }
    return blobs;
}

} // namespace engine
