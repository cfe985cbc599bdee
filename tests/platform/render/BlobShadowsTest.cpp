#include "platform/render/BlobShadows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::BlobShadows;
using Bounds = BlobShadows::Bounds;

Bounds receiver(glm::vec3 min, glm::vec3 max)
{
    return {min, max, false, true};
}
Bounds caster(glm::vec3 centre, float half)
{
    return {centre - glm::vec3(half), centre + glm::vec3(half), true, false};
}

struct ShadowCase {
    const char* name;
    std::vector<Bounds> objects;
    // Expected surface height of each blob, in caster order; empty: none.
    std::vector<float> surfaces;
};

std::ostream& operator<<(std::ostream& out, const ShadowCase& c)
{
    return out << c.name;
}

class BlobShadowPlacement : public ::testing::TestWithParam<ShadowCase> {};

// Catches shadows on the wrong surface: above the caster, on a surface the
// caster is not over, on the caster itself, or under a caster too high up.
TEST_P(BlobShadowPlacement, LandOnTheHighestSurfaceBelow)
{
    const auto blobs = BlobShadows::place(GetParam().objects, 0.5f);
    ASSERT_EQ(blobs.size(), GetParam().surfaces.size());
    for (std::size_t i = 0; i < blobs.size(); ++i)
        EXPECT_FLOAT_EQ(blobs[i].centre.y, GetParam().surfaces[i]) << "blob " << i;
    // The renderer's way (no vector) must give the same blobs in the same order.
    std::vector<BlobShadows::Blob> each;
    BlobShadows::placeEach(GetParam().objects, 0.5f, [&](const BlobShadows::Blob& b) { each.push_back(b); });
    ASSERT_EQ(each.size(), blobs.size());
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        EXPECT_EQ(each[i].centre, blobs[i].centre) << "blob " << i;
        EXPECT_EQ(each[i].radius, blobs[i].radius) << "blob " << i;
        EXPECT_EQ(each[i].alpha, blobs[i].alpha) << "blob " << i;
    }
}

const Bounds road = receiver({-3, -0.5f, 0}, {3, 0, 100});
const Bounds ground = receiver({-50, -2, -50}, {50, -1, 150});
const Bounds bridge = receiver({-3, 3, 40}, {3, 3.5f, 50});

INSTANTIATE_TEST_SUITE_P(
    Shadows, BlobShadowPlacement,
    ::testing::Values(ShadowCase{"RestingOnTheRoad", {road, caster({0, 0.5f, 10}, 0.5f)}, {0.0f}},
                      ShadowCase{"HighestSurfaceBelowWins", {ground, road, caster({0, 1, 10}, 0.5f)}, {0.0f}},
                      ShadowCase{"SurfaceAboveIsIgnored", {road, bridge, caster({0, 1, 45}, 0.5f)}, {0.0f}},
                      ShadowCase{"OnTheBridgeWhenAboveIt", {road, bridge, caster({0, 4, 45}, 0.5f)}, {3.5f}},
                      ShadowCase{"OffTheRoadFallsToTheGround", {ground, road, caster({10, 0, 10}, 0.5f)}, {-1.0f}},
                      ShadowCase{"NothingBelowNoShadow", {road, caster({0, 1, -10}, 0.5f)}, {}},
                      ShadowCase{"TooHighNoShadow", {road, caster({0, 4.6f, 10}, 0.5f)}, {}},
                      ShadowCase{"CastersDoNotReceive", {caster({0, 0.5f, 10}, 0.5f), caster({0, 2, 10}, 0.5f)}, {}}),
    [](const ::testing::TestParamInfo<ShadowCase>& param) { return std::string(param.param.name); });

// Catches a shadow that does not fade with height, or one darker than the
// light's strength.
TEST(BlobShadowsTest, FadesAndWidensAsTheCasterRises)
{
    std::vector<float> alphas, radii;
    for (float height : {0.0f, 1.0f, 2.0f, 3.0f}) {
        const auto blobs = BlobShadows::place({road, caster({0, 0.5f + height, 10}, 0.5f)}, 0.6f);
        ASSERT_EQ(blobs.size(), 1u);
        alphas.push_back(blobs[0].alpha);
        radii.push_back(blobs[0].radius);
    }
    EXPECT_FLOAT_EQ(alphas.front(), 0.6f);
    for (std::size_t i = 1; i < alphas.size(); ++i) {
        EXPECT_LT(alphas[i], alphas[i - 1]);
        EXPECT_GT(radii[i], radii[i - 1]);
    }
}

} // namespace
