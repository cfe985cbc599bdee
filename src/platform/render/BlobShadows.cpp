/*
 * Finds the surface under each caster by testing it against the whole object list, so the cost
 * grows with casters times objects.
 */
#include "platform/render/BlobShadows.h"

#include <algorithm>

namespace engine {

std::vector<BlobShadows::Blob> BlobShadows::place(const std::vector<Bounds>& objects, float strength)
{
    std::vector<Blob> blobs;
    placeEach(objects, strength, [&](const Blob& blob) { blobs.push_back(blob); });
    return blobs;
}

bool BlobShadows::blobFor(const Bounds& caster, const std::vector<Bounds>& objects, float strength, Blob& blob)
{
    const glm::vec2 at((caster.min.x + caster.max.x) * 0.5f, (caster.min.z + caster.max.z) * 0.5f);
    float best = 0.0f;
    bool found = false;
    for (const Bounds& r : objects) {
        if (!r.receives || r.casts)
            continue;
        if (at.x < r.min.x || at.x > r.max.x || at.y < r.min.z || at.y > r.max.z)
            continue;
        const float top = r.max.y;
        // Surfaces can overlap; the highest one that qualifies wins, whatever the list order.
        if (top <= caster.min.y + restingOverlap && (!found || top > best)) {
            best = top;
            found = true;
        }
    }
    if (!found)
        return false;
    // The clamp holds a caster sunk slightly into its surface at full strength. One unit up gives
    // 1 - 1/4 = 0.75, so a caster 2 wide gets radius 2 * (0.65 + 0.15 * 0.25) = 1.375.
    const float fade = std::clamp(1.0f - (caster.min.y - best) / fadeHeight, 0.0f, 1.0f);
    if (fade <= 0.0f)
        return false;
    const float size = std::max(caster.max.x - caster.min.x, caster.max.z - caster.min.z);
    blob = Blob{glm::vec3(at.x, best, at.y), size * (0.65f + 0.15f * (1.0f - fade)), strength * fade};
    return true;
}

} // namespace engine
