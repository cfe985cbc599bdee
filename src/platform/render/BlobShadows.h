#pragma once
#include <glm/glm.hpp>

#include <vector>

namespace engine {

// Where the soft blob shadows go. Each caster gets a disc under the centre
// of its bounds, on the highest top surface of a receiver whose bounds
// contain that point and whose top is not above the caster's bottom (a
// little overlap allowed, for objects resting on the surface). The disc is
// as wide as the caster, widens a little and fades as the caster rises,
// and is gone at fadeHeight above the surface. No receiver below: no shadow.
class BlobShadows {
public:
    static constexpr float fadeHeight = 4.0f;
    static constexpr float restingOverlap = 0.05f;

    struct Bounds {
        glm::vec3 min{0.0f};
        glm::vec3 max{0.0f};
        bool casts = false;
        bool receives = false;
    };
    struct Blob {
        glm::vec3 centre{0.0f}; // on the surface
        float radius = 0.0f;
        float alpha = 0.0f;
    };

    // One blob per caster that has a surface below it, in caster order.
    // Casters never receive.
    static std::vector<Blob> place(const std::vector<Bounds>& objects, float strength);
    // The same blobs in the same order, handed to `visit` one at a time
    // instead of gathered in a new vector (for callers that keep their own).
    template <class Visit>
    static void placeEach(const std::vector<Bounds>& objects, float strength, Visit&& visit);

private:
    // The blob of one caster; false if it has none.
    static bool blobFor(const Bounds& caster, const std::vector<Bounds>& objects, float strength, Blob& blob);
};

template <class Visit>
void BlobShadows::placeEach(const std::vector<Bounds>& objects, float strength, Visit&& visit)
{
    Blob blob;
    for (const Bounds& caster : objects) {
        if (caster.casts && blobFor(caster, objects, strength, blob))
            visit(static_cast<const Blob&>(blob));
    }
}

} // namespace engine
