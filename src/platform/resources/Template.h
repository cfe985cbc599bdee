#pragma once
#include "platform/core/FieldValue.h"
#include "platform/resources/Asset.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

// A parsed object template (".template") or scene (".scene"): a forest of
// nodes, each an object with its pose, components and stored field values.
// References between nodes are already resolved to node indices, so
// instantiating only copies values. See docs/templates.md for the format.
class Template : public Asset {
public:
    struct StoredField {
        const void* fieldInfo = nullptr; // ComponentRegistry::FieldInfo
        FieldValue value;
    };
    struct ComponentNode {
        const void* typeInfo = nullptr; // ComponentRegistry::TypeInfo
        bool enabled = true;
        std::vector<StoredField> fields;
    };
    struct Node {
        std::string name;
        int parent = -1;
        bool active = true;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        std::vector<ComponentNode> components;
    };

    // <object> elements one file may nest inside each other.
    static constexpr int maxObjectDepth = 64;
    // Objects one template may build, nested templates included.
    static constexpr std::size_t maxObjects = 100000;
    // Bytes of one template or scene file; a larger one is refused unread.
    static constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

    // Nodes in pre-order: every parent comes before its children.
    const std::vector<Node>& nodes() const { return nodes_; }
    std::vector<int> rootNodes() const;

    // Parses template text; `sourceName` names the file in error messages
    // ("file:line: problem"). Returns nullptr and sets `error` on failure;
    // nothing of a refused text is kept. Refused too: objects nested deeper
    // than maxObjectDepth, more than maxObjects objects in all, templates
    // included more than 16 deep.
    static std::shared_ptr<Template> parse(const std::string& text, const std::string& sourceName, std::string& error,
                                           int nestingDepth = 0);

    static std::vector<std::string> fileExtensions() { return {".template"}; }
    static std::shared_ptr<Template> loadFile(const std::filesystem::path& file, const std::string& resourcePath);

    // Builds a copy of the first root node (and its subtree) under `parent`.
    // Creation hooks run once the whole copy exists and its fields are set.
    // A template with no nodes (default-constructed; a parsed one always has
    // one) builds nothing, runs no hook and gives nullptr.
    SceneObject* instantiate(World& world, SceneObject* parent = nullptr) const;
    SceneObject* instantiate(World& world, const glm::vec3& position, const glm::quat& rotation,
                             SceneObject* parent = nullptr) const;
    // Builds every root node (a scene); returns the new roots that are still
    // alive after their creation hooks, empty for a template with no nodes.
    std::vector<SceneObject*> instantiateAll(World& world) const;

private:
    friend class TemplateParser;
    std::vector<Node> nodes_;
};

// A scene: the same format as a template, stored as "Scenes/<name>.scene",
// with any number of root objects.
class SceneAsset : public Template {
public:
    static std::vector<std::string> fileExtensions() { return {".scene"}; }
    static std::shared_ptr<SceneAsset> loadFile(const std::filesystem::path& file, const std::string& resourcePath);
};

} // namespace engine
