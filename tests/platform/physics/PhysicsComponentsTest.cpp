/*
 * Checks that physics components can be created by type name and filled in field by field through
 * the component registry, as stored data would do it. The test adds components to two scene
 * objects by name, pushes one value at a time through apply, then reads the results back through
 * the typed getters. A link to another object travels as a node index, which the resolver turns
 * into a scene object.
 */
#include "PhysicsTestScene.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/PhysicsComponents.h"

#include <gtest/gtest.h>

using namespace physics_test;
using engine::ComponentRegistry;
using engine::FieldValue;
using engine::SceneObject;

namespace {

// A node's index is its position in the vector; a negative or too large index gives null instead
// of reading out of bounds.
struct NoReferences final : engine::ReferenceResolver {
    std::vector<SceneObject*> nodes;
    SceneObject* object(int node) const override
    {
        return node >= 0 && node < static_cast<int>(nodes.size()) ? nodes[static_cast<std::size_t>(node)] : nullptr;
    }
};

// The ASSERT macros return from this helper only, so after an unknown type or field the test
// carries on with its next call.
void apply(engine::Component& component, std::string_view type, std::string_view field, const FieldValue& value,
           const engine::ReferenceResolver& resolver)
{
    const ComponentRegistry::TypeInfo* info = ComponentRegistry::find(type);
    ASSERT_NE(info, nullptr) << type;
    const ComponentRegistry::FieldInfo* f = info->field(field);
    ASSERT_NE(f, nullptr) << type << "." << field;
    f->apply(component, value, resolver);
}

// Catches: a physics component missing from the registry, a stored field
// under the wrong name or kind, or a field that does not reach the component.
TEST(PhysicsComponents, TemplatesCreateAndSetThePhysicsComponents)
{
    // Must come before the addComponent calls below, which look types up by name.
    engine::registerPhysicsComponents();
    Scene scene;
    SceneObject& below = scene.object("Below");
    SceneObject& pizza = scene.object("Pizza");
    NoReferences resolver;
    resolver.nodes = {&below};

    auto* belowBody = below.addComponent("RigidBody");
    ASSERT_NE(belowBody, nullptr);
    auto* body = dynamic_cast<engine::RigidBody*>(pizza.addComponent("RigidBody"));
    auto* box = dynamic_cast<engine::BoxCollider*>(pizza.addComponent("BoxCollider"));
    auto* joint = dynamic_cast<engine::SwingJoint*>(pizza.addComponent("SwingJoint"));
    ASSERT_TRUE(body && box && joint);

    apply(*body, "RigidBody", "mass", 10.0f, resolver);
    apply(*body, "RigidBody", "useGravity", false, resolver);
    apply(*body, "RigidBody", "freezeRotation", true, resolver);
    apply(*box, "BoxCollider", "center", glm::vec3(0, 0.1f, 0), resolver);
    apply(*box, "BoxCollider", "size", glm::vec3(0.5f, 0.2f, 0.5f), resolver);
    apply(*box, "BoxCollider", "isTrigger", true, resolver);
    // Index 0 resolves to Below, so the joint must end up holding the RigidBody on that object,
    // not the object itself.
    apply(*joint, "SwingJoint", "connectedBody", engine::NodeLinks{{0}}, resolver);
    apply(*joint, "SwingJoint", "swingLimit", 30.0f, resolver);

    // Exact comparison: each getter must return the value just as it was applied.
    EXPECT_EQ(body->mass(), 10.0f);
    EXPECT_FALSE(body->useGravity());
    EXPECT_TRUE(body->freezeRotation());
    EXPECT_EQ(box->center(), glm::vec3(0, 0.1f, 0));
    EXPECT_EQ(box->size(), glm::vec3(0.5f, 0.2f, 0.5f));
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(joint->connectedBody(), belowBody);
    EXPECT_EQ(joint->swingLimit(), 30.0f);

    const auto* info = ComponentRegistry::find("SwingJoint");
    EXPECT_EQ(info->field("connectedBody")->kind, engine::FieldKind::ComponentRef);
}

} // namespace
