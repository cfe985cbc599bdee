/*
 * Parses XML text into a flat list of nodes and builds scene objects from such a list. The parser
 * walks the elements top down and appends a parent before its children; an included template goes
 * through a parser of its own, and its finished nodes are copied in with shifted indices.
 * Reference paths are collected while reading and turned into node indices after the last element.
 * Building relies on that same parent-first order: it creates the objects, then sets their fields,
 * and then lets the world run the creation hooks. Parse errors travel as text to the caller, and
 * the file loaders log them.
 */
#include "platform/resources/Template.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

#include <pugixml.hpp>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>

namespace engine {

namespace {

// A parser at depth 16 refuses its next include, because 16 + 1 is over the limit. This is also
// what ends a template that includes itself.
constexpr int maxNestingDepth = 16;

// What one parse and the templates it includes share: each nested path is
// looked up in the roots once, and each nested file read once per nesting
// depth, however often it is placed.
struct ParseContext {
    // Keyed by the path as written in the template attribute. Failed look-ups are not kept, as
    // they end the parse.
    std::map<std::string, std::filesystem::path, std::less<>> located;
    // Keyed by "file|depth". The depth is part of the key because a file that fits at depth 3 may
    // hold includes that exceed the limit at depth 16. A null entry has not been parsed yet.
    std::map<std::string, std::shared_ptr<Template>> nested;
};

// A reference field whose paths still have to become node indices. It holds positions instead of
// pointers because the node, component and field vectors keep growing while the file is read.
struct PendingReference {
    int node;
    std::size_t component;
    std::size_t field;
    // The paths as written in the attribute; an empty one stands for a link to nothing.
    std::vector<std::string> paths;
    std::ptrdiff_t offset;
};

// Thrown by fail() and caught in run(), so it does not leave the parser. The message already
// carries source name and line.
struct ParseError {
    std::string message;
};

// Turns the node indices stored in links into the objects built for them. An index outside the
// list gives nullptr, and so does a node that was not built.
class VectorResolver final : public ReferenceResolver {
public:
    VectorResolver(const std::vector<SceneObject*>& objects, int base) : objects_(objects), base_(base) {}
    SceneObject* object(int node) const override
    {
        // With base 0 the empty link -1 stays -1, fails the range test and comes out as nullptr.
        const int index = node - base_;
        return index >= 0 && index < static_cast<int>(objects_.size()) ? objects_[static_cast<std::size_t>(index)]
                                                                       : nullptr;
    }

private:
    // Not a copy: the vector must outlive the resolver.
    const std::vector<SceneObject*>& objects_;
    int base_;
};

} // namespace

// Reads the XML form into nodes; lives here so Template keeps a small header.
class TemplateParser {
public:
    // Keeps references to `text` and `context`, so both must outlive the parser. `depth` is the
    // nesting level of this text among its includes.
    TemplateParser(const std::string& text, const std::string& sourceName, int depth, ParseContext& context)
        : text_(text), source_(sourceName), depth_(depth), context_(context)
    {}

    // Meant for one call per parser, since the node list, the pending references and the child
    // index build up in members. `error` is written only when nullptr is returned.
    std::shared_ptr<Template> run(std::string& error)
    {
        // The element handles in referenceElements_ point into this document, so references have
        // to be resolved before run() returns.
        pugi::xml_document document;
        // load_buffer parses a copy of its own, which leaves text_ intact for counting lines
        // later.
        const pugi::xml_parse_result parsed = document.load_buffer(text_.data(), text_.size());
        if (!parsed) {
            error = source_ + ":" + std::to_string(lineAt(parsed.offset)) + ": " + parsed.description();
            return nullptr;
        }
        const pugi::xml_node top = document.document_element();
        const std::string topName = top.name();
        if (topName != "template" && topName != "scene") {
            error = where(top) + "the document element must be <template> or <scene>, not <" + topName + ">";
            return nullptr;
        }
        result_ = std::make_shared<Template>();
        try {
            // Comments and text between the elements are skipped. Parent -1 marks a top-level
            // object.
            for (const pugi::xml_node child : top.children()) {
                if (child.type() == pugi::node_element)
                    readObject(child, -1, 1);
            }
            if (result_->nodes_.empty())
                fail(top, "it holds no <object>");
            // An <instance> takes its name, pose and overrides from one top object, which this
            // rule provides for templates.
            if (topName == "template" && result_->rootNodes().size() != 1)
                fail(top, "a template has exactly one top-level object; use a scene for several");
            // Has to wait until all nodes are read, because a reference may name an object further
            // down in the file.
            resolveReferences();
        } catch (const ParseError& failure) {
            error = failure.message;
            return nullptr;
        }
        return result_;
    }

private:
    int lineAt(std::ptrdiff_t offset) const
    {
        const auto end =
            text_.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text_.size()));
        return 1 + static_cast<int>(std::count(text_.begin(), end, '\n'));
    }

    std::string where(const pugi::xml_node& node) const
    {
        return source_ + ":" + std::to_string(lineAt(node.offset_debug())) + ": ";
    }

    // Leaves the whole parse by exception, so callers need no check after it and may use what they
    // have just tested.
    [[noreturn]] void fail(const pugi::xml_node& node, const std::string& problem) const
    {
        throw ParseError{where(node) + problem};
    }

    // T must be the type parseFieldText stores for `kind`. With another type std::get throws
    // std::bad_variant_access, which run() does not catch.
    template <class T>
    T parseValue(const pugi::xml_node& node, const char* attribute, FieldKind kind) const
    {
        // Receives the paths of reference kinds; attributes read through here are plain values.
        std::vector<std::string> unused;
        std::string problem;
        auto value = parseFieldText(kind, node.attribute(attribute).value(), unused, problem);
        if (!value)
            fail(node, std::string("attribute ") + attribute + ": " + problem);
        return std::get<T>(*value);
    }

    // A misspelt attribute ("positon") would otherwise be ignored silently.
    void checkAttributes(const pugi::xml_node& element, std::initializer_list<std::string_view> allowed) const
    {
        for (const pugi::xml_attribute attribute : element.attributes()) {
            const std::string_view name = attribute.name();
            if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
                fail(element, "<" + std::string(element.name()) + "> has no attribute '" + std::string(name) + "'");
        }
    }

    // A pose value, each number within the range of every numeric field.
    glm::vec3 poseValue(const pugi::xml_node& element, const char* attribute) const
    {
        const glm::vec3 v = parseValue<glm::vec3>(element, attribute, FieldKind::Vec3);
        const ComponentRegistry::NumberRange range = ComponentRegistry::defaultRange;
        for (int i = 0; i < 3; ++i) {
            // Both ends of the range are allowed.
            if (v[i] < range.low || v[i] > range.high)
                fail(element, std::string("attribute ") + attribute + ": each number must be " +
                                  std::to_string(static_cast<long long>(range.low)) + " to " +
                                  std::to_string(static_cast<long long>(range.high)));
        }
        return v;
    }

    // Attributes that are absent leave the node as it is. For an <object> that means the defaults
    // of a new node, for an <instance> the pose of the template's top object: giving just a
    // position keeps the template's rotation and scale.
    void readPose(const pugi::xml_node& element, Template::Node& node) const
    {
        if (element.attribute("position"))
            node.position = poseValue(element, "position");
        if (element.attribute("rotation"))
            node.rotation = Transform::quatFromEuler(poseValue(element, "rotation"));
        if (element.attribute("scale"))
            node.scale = poseValue(element, "scale");
        if (element.attribute("active"))
            node.active = parseValue<bool>(element, "active", FieldKind::Bool);
    }

    // `depth` counts the elements from the top-level object (1) down; the
    // limit keeps a deep file from exhausting the stack.
    void readObject(const pugi::xml_node& element, int parent, int depth)
    {
        // Tested before anything is read, for instances as well. An included template starts
        // counting at 1 again in its own parser.
        if (depth > Template::maxObjectDepth)
            fail(element, "objects nest deeper than " + std::to_string(Template::maxObjectDepth) + " levels");
        const std::string kind = element.name();
        if (kind == "instance") {
            readInstance(element, parent);
            return;
        }
        if (kind != "object")
            fail(element, "expected <object> or <instance>, found <" + kind + ">");
        checkAttributes(element, {"name", "position", "rotation", "scale", "active"});
        Template::Node node;
        node.name = element.attribute("name").value();
        if (node.name.empty())
            fail(element, "an <object> needs a name");
        // The slash separates the segments of reference and override paths, so findBelow could not
        // reach such a name.
        if (node.name.find('/') != std::string::npos)
            fail(element, "object name '" + node.name + "' may not contain '/'");
        node.parent = parent;
        readPose(element, node);
        // The index the node gets from the push below. Children receive this number and not a
        // reference to the node, because adding them may move the whole vector. Pushing the node
        // before its children gives the pre-order that buildSubtrees depends on.
        const int index = static_cast<int>(result_->nodes_.size());
        checkObjectCount(element, 1);
        result_->nodes_.push_back(std::move(node));
        for (const pugi::xml_node child : element.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // Components and child objects may be mixed in any order. Whatever is not a component
            // goes to readObject, which rejects unknown element names.
            if (std::string(child.name()) == "component")
                readComponent(child, index);
            else
                readObject(child, index, depth + 1);
        }
    }

    // Called before nodes are added, so the list never grows past the limit; reaching it exactly
    // is allowed. Included nodes count in full for each placement: ten instances of a template
    // with 100 objects add 1000.
    void checkObjectCount(const pugi::xml_node& element, std::size_t adding) const
    {
        if (result_->nodes_.size() + adding > Template::maxObjects)
            fail(element, "the template would build more than " + std::to_string(Template::maxObjects) + " objects");
    }

    // Reads one stored field value of `type` from an attribute, checked as
    // the registry asks, and keeps a reference for resolving at the end.
    // Replaces the stored value of the same field, if there is one.
    void readField(const pugi::xml_node& element, const pugi::xml_attribute& attribute,
                   const ComponentRegistry::TypeInfo& type, int nodeIndex, std::size_t componentIndex,
                   Template::ComponentNode& component)
    {
        const std::string name = attribute.name();
        const ComponentRegistry::FieldInfo* field = type.field(name);
        if (!field)
            fail(element, "component '" + type.name + "' has no field '" + name + "'");
        std::vector<std::string> paths;
        std::string problem;
        auto value = parseFieldText(field->kind, attribute.value(), paths, problem);
        // The order matters: the registry can judge a value only once the text has parsed.
        // Whichever step fails leaves its reason in `problem`.
        if (!value || !ComponentRegistry::accepts(*field, *value, problem))
            fail(element, "field '" + name + "': " + problem);
        // Fields are matched by the address of their registry entry, not by name.
        auto stored = std::find_if(component.fields.begin(), component.fields.end(),
                                   [&](const Template::StoredField& f) { return f.fieldInfo == field; });
        // New fields go to the end and existing ones are replaced in place, so field positions
        // already noted in references_ stay right.
        if (stored == component.fields.end())
            stored = component.fields.insert(component.fields.end(), Template::StoredField{field, {}});
        stored->value = std::move(*value);
        if (isReferenceKind(field->kind)) {
            references_.push_back(PendingReference{nodeIndex, componentIndex,
                                                   static_cast<std::size_t>(stored - component.fields.begin()),
                                                   std::move(paths), 0});
            // Kept in step with references_: entry r of both belongs to the same reference, and
            // gives the line for an error found later.
            referenceElements_.push_back(element);
        }
    }

    void readComponent(const pugi::xml_node& element, int nodeIndex)
    {
        const std::string typeName = element.attribute("type").value();
        const ComponentRegistry::TypeInfo* type = ComponentRegistry::find(typeName);
        if (typeName.empty())
            fail(element, "a <component> needs a type");
        if (!type)
            fail(element, "unknown component type '" + typeName + "'");
        Template::ComponentNode component;
        component.typeInfo = type;
        // This reference stays valid because reading the attributes adds no nodes.
        auto& components = result_->nodes_[static_cast<std::size_t>(nodeIndex)].components;
        for (const pugi::xml_attribute attribute : element.attributes()) {
            const std::string name = attribute.name();
            if (name == "type")
                continue;
            if (name == "enabled") {
                component.enabled = parseValue<bool>(element, "enabled", FieldKind::Bool);
                continue;
            }
            // The component is not in the list yet, so its future position is passed: with one
            // component present this one becomes number 1, which is what components.size() says
            // until the push below.
            readField(element, attribute, *type, nodeIndex, components.size(), component);
        }
        components.push_back(std::move(component));
    }

    // Copies the nodes of another template into this list, then applies the instance's own name,
    // pose and overrides to the copy. Nothing of the include is left as a link: afterwards its
    // nodes are ordinary nodes of this file.
    void readInstance(const pugi::xml_node& element, int parent)
    {
        checkAttributes(element, {"template", "name", "position", "rotation", "scale", "active"});
        for (const pugi::xml_node child : element.children()) {
            if (child.type() == pugi::node_element && std::string_view(child.name()) != "override")
                fail(child, "an <instance> takes only <override> children, not <" + std::string(child.name()) +
                                ">; change its template instead");
        }
        const std::string path = element.attribute("template").value();
        if (path.empty())
            fail(element, "an <instance> needs a template path");
        // A new name follows the rules of <object> names.
        if (const pugi::xml_attribute rename = element.attribute("name")) {
            const std::string name = rename.value();
            if (name.empty())
                fail(element, "an <instance> name may not be empty");
            if (name.find('/') != std::string::npos)
                fail(element, "object name '" + name + "' may not contain '/'");
        }
        // A file in an include cycle is parsed again at each greater depth until this test stops
        // it.
        if (depth_ + 1 > maxNestingDepth)
            fail(element, "templates nest deeper than " + std::to_string(maxNestingDepth) + " levels (a cycle?)");
        if (!Resources::isSafePath(path))
            fail(element, "template path refused, it would leave the resource roots: \"" + path + "\"");
        auto located = context_.located.find(path);
        if (located == context_.located.end()) {
            std::string refusal;
            // Handing in `refusal` keeps locate from logging by itself, so the reason can go into
            // the error with file and line. If it stays empty, nothing was found.
            const auto found = Resources::locate(path, Template::fileExtensions(), &refusal);
            if (!found)
                fail(element, refusal.empty() ? "template '" + path + "' not found" : refusal);
            located = context_.located.emplace(path, *found).first;
        }
        const std::filesystem::path& file = located->second;
        const std::string key = file.string() + '|' + std::to_string(depth_ + 1);
        // The nested parser adds entries to the same maps while `nested` and `file` are in use;
        // std::map keeps references to its elements valid through that. The nested parser works
        // with greater depths, so it does not meet this unfinished entry.
        std::shared_ptr<Template>& nested = context_.nested[key];
        if (!nested) {
            std::string text;
            std::string readError;
            if (AtomicFile::read(file, text, readError, Template::maxFileBytes) != AtomicFile::ReadStatus::Read)
                fail(element, "cannot read template '" + path + "' (" + file.string() +
                                  "): " + (readError.empty() ? std::string("it is gone") : readError));
            std::string nestedError;
            // The new parser has its own nodes and references but shares the context, so files
            // already found or parsed are reused. Its references are resolved against its own file
            // before it returns.
            nested = TemplateParser(text, file.string(), depth_ + 1, context_).run(nestedError);
            // Each level adds the place of its include, so the message starts at the real error
            // and leads outwards.
            if (!nested)
                throw ParseError{nestedError + " (included from " + where(element) + "instance of '" + path + "')"};
        }
        checkObjectCount(element, nested->nodes_.size());
        // Added to each index inside the copy. With 5 nodes already here, nested node 2 with
        // parent 1 becomes node 7 with parent 6.
        const int offset = static_cast<int>(result_->nodes_.size());
        // Copied by value, as the parsed template stays in the context for further instances and
        // must not change.
        for (Template::Node node : nested->nodes_) {
            // A top-level node of the included file hangs below the element that holds the
            // instance, or stays top-level when `parent` is -1.
            node.parent = node.parent < 0 ? parent : node.parent + offset;
            for (auto& component : node.components) {
                for (auto& field : component.fields) {
                    if (auto* links = std::get_if<NodeLinks>(&field.value)) {
                        // The nested parser has already turned its paths into indices of its own
                        // list; an empty link stays -1 instead of being shifted onto a real node.
                        for (int& link : links->nodes)
                            link = link < 0 ? -1 : link + offset;
                    }
                }
            }
            result_->nodes_.push_back(std::move(node));
        }
        // The top object comes first in pre-order, and a parse without objects fails, so this
        // index exists.
        Template::Node& root = result_->nodes_[static_cast<std::size_t>(offset)];
        if (element.attribute("name"))
            root.name = element.attribute("name").value();
        readPose(element, root);
        // Overrides come last because they look up nodes by name, which needs the copied nodes in
        // place and the top object under its final name.
        for (const pugi::xml_node child : element.children()) {
            if (child.type() == pugi::node_element)
                readOverride(child, offset, path);
        }
    }

    // <override path="a/b" component="Type" field="value" .../>: sets
    // stored fields of one component inside an instance. `path` is taken
    // from the instance's top object ("." or absent: the top itself); the
    // component is the first of its type on that object. Reference values
    // are paths of this file, as everywhere else.
    void readOverride(const pugi::xml_node& element, int top, const std::string& templatePath)
    {
        const pugi::xml_attribute pathAttribute = element.attribute("path");
        // A missing attribute means the instance itself, while one that is present but empty is an
        // error.
        const std::string path = pathAttribute ? pathAttribute.value() : ".";
        if (path.empty())
            fail(element, "an <override> path may not be empty; \".\" is the instance itself");
        const int target = path == "." ? top : findBelow(top, path);
        if (target < 0)
            fail(element, "<override> path '" + path + "' names no object of instance '" + templatePath + "'");
        const std::string typeName = element.attribute("component").value();
        if (typeName.empty())
            fail(element, "an <override> needs a component type");
        const ComponentRegistry::TypeInfo* type = ComponentRegistry::find(typeName);
        if (!type)
            fail(element, "unknown component type '" + typeName + "'");
        // Setting fields adds neither nodes nor components, so this reference holds through the
        // loop below.
        auto& components = result_->nodes_[static_cast<std::size_t>(target)].components;
        const auto found = std::find_if(components.begin(), components.end(),
                                        [&](const Template::ComponentNode& c) { return c.typeInfo == type; });
        if (found == components.end())
            fail(element,
                 "object '" + path + "' of instance '" + templatePath + "' has no component '" + typeName + "'");
        const auto componentIndex = static_cast<std::size_t>(found - components.begin());
        for (const pugi::xml_attribute attribute : element.attributes()) {
            const std::string_view name = attribute.name();
            if (name == "path" || name == "component")
                continue;
            Template::ComponentNode& component = components[componentIndex];
            // The enabled flag belongs to the component node and not to the registry's fields, so
            // it is handled apart.
            if (name == "enabled")
                component.enabled = parseValue<bool>(element, "enabled", FieldKind::Bool);
            else
                readField(element, attribute, *type, target, componentIndex, component);
        }
    }

    // The node at child path `path` ("a/b") below node `top` (-1: from the
    // top-level objects), or -1 when there is none.
    int findBelow(int top, const std::string& path)
    {
        // Brings the index up to date first, as overrides look up nodes while the list is still
        // growing.
        indexNodes();
        int current = top;
        std::size_t start = 0;
        // With <= a trailing slash is not ignored: "a/" looks for a child with an empty name,
        // which no object can have, and gives -1.
        while (start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            // Without a further slash the length is huge, and substr cuts it to the rest of the
            // path.
            const auto found = children_.find(childKey(current, std::string_view(path).substr(start, slash - start)));
            if (found == children_.end())
                return -1;
            current = found->second;
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return current;
    }

    // Node 7's child "door" has the key "7/door", and the top-level object "player" has
    // "-1/player".
    static std::string childKey(int parent, std::string_view name)
    {
        std::string key = std::to_string(parent);
        key += '/';
        key += name;
        return key;
    }

    // Adds the nodes built since the last look-up to the index of children
    // by parent and name; the first child of a name wins, as a walk in
    // order would find it. Nodes are renamed (an <instance name>) before
    // any look-up can reach them, and never after.
    void indexNodes()
    {
        const auto& nodes = result_->nodes_;
        // emplace leaves an existing entry alone, which is how the first child of a name wins.
        for (; indexed_ < nodes.size(); ++indexed_)
            children_.emplace(childKey(nodes[indexed_].parent, nodes[indexed_].name), static_cast<int>(indexed_));
    }

    // The node a reference path names: "." is the object holding the
    // component; otherwise the first segment names a top-level object.
    int resolvePath(const std::string& path, int fromNode) { return path == "." ? fromNode : findBelow(-1, path); }

    // Fills in the links of the references written in this file. Those copied from an included
    // template were resolved there and shifted, and have no entry here unless an override set them
    // anew.
    void resolveReferences()
    {
        for (std::size_t r = 0; r < references_.size(); ++r) {
            const PendingReference& reference = references_[r];
            auto& field = result_->nodes_[static_cast<std::size_t>(reference.node)]
                              .components[reference.component]
                              .fields[reference.field];
            auto& links = std::get<NodeLinks>(field.value).nodes;
            // Two overrides may set the same field and so leave two entries for it. Starting empty
            // makes the later one replace the earlier instead of adding to it.
            links.clear();
            for (const std::string& path : reference.paths) {
                if (path.empty()) {
                    // Keeps the place of an empty entry, so the other links of a list keep their
                    // positions.
                    links.push_back(-1);
                    continue;
                }
                const int target = resolvePath(path, reference.node);
                if (target < 0)
                    fail(referenceElements_[r], "reference '" + path + "' names no object of this file");
                links.push_back(target);
            }
        }
    }

    const std::string& text_;
    std::string source_;
    int depth_;
    ParseContext& context_;
    std::shared_ptr<Template> result_;
    std::vector<PendingReference> references_;
    // Handles into the document local to run(), usable only while run() is working.
    std::vector<pugi::xml_node> referenceElements_;
    // Each node's index by "<parent>/<name>", for the first `indexed_` nodes.
    std::unordered_map<std::string, int> children_;
    std::size_t indexed_ = 0;
};

// Indices of the nodes without a parent, in file order; instantiateAll builds them in that order.
std::vector<int> Template::rootNodes() const
{
    std::vector<int> roots;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].parent < 0)
            roots.push_back(static_cast<int>(i));
    }
    return roots;
}

// Logs nothing itself; on failure it returns nullptr with the reason in `error`.
std::shared_ptr<Template> Template::parse(const std::string& text, const std::string& sourceName, std::string& error,
                                          int nestingDepth)
{
    // New for each call, so included files are looked up and read again by the next parse.
    ParseContext context;
    return TemplateParser(text, sourceName, nestingDepth, context).run(error);
}

namespace {

// Reads and parses a file into the asset type T, which must derive from Template. Failures are
// logged here and give nullptr, as the resource loader expects.
template <class T>
std::shared_ptr<T> loadTemplateFile(const std::filesystem::path& file)
{
    std::string text;
    std::string readError;
    if (AtomicFile::read(file, text, readError, Template::maxFileBytes) != AtomicFile::ReadStatus::Read) {
        Log::error(file.string() + ": cannot be read (" + (readError.empty() ? std::string("it is gone") : readError) +
                   ")");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Template> parsed = Template::parse(text, file.string(), error);
    if (!parsed) {
        Log::error(error);
        return nullptr;
    }
    auto typed = std::make_shared<T>();
    // The parser makes a plain Template, so its contents are moved into the base part of a T.
    // Nothing else holds `parsed`: the context keeps included templates, not the outermost one.
    static_cast<Template&>(*typed) = std::move(*parsed);
    return typed;
}

} // namespace

// The resource path is not needed, because messages name the file and Resources::load records the
// origin afterwards.
std::shared_ptr<Template> Template::loadFile(const std::filesystem::path& file, const std::string&)
{
    return loadTemplateFile<Template>(file);
}

std::shared_ptr<SceneAsset> SceneAsset::loadFile(const std::filesystem::path& file, const std::string&)
{
    return loadTemplateFile<SceneAsset>(file);
}

namespace {

// Builds the subtrees of the nodes `rootIndices`, in order, under `parent`,
// as one construction: every object of every subtree exists and has its
// fields set, references from one subtree into another included, before
// any creation hook runs. Returns the new roots that are still alive.
std::vector<SceneObject*> buildSubtrees(const std::vector<Template::Node>& nodes, const std::vector<int>& rootIndices,
                                        World& world, SceneObject* parent, const glm::vec3* position,
                                        const glm::quat* rotation)
{
    // With no root nothing would close the construction opened below.
    if (rootIndices.empty())
        return {};
    // created[i] is the copy of node i; nullptr outside the built subtrees.
    std::vector<SceneObject*> created(nodes.size(), nullptr);
    // Creation hooks may destroy objects, so the roots are held as Ref and not as plain pointers.
    std::vector<Ref<SceneObject>> roots;
    world.beginConstruction();
    for (const int rootIndex : rootIndices) {
        // Builds the root and the nodes after it until one whose parent lies before the root. With
        // parents -1, 0, 1, -1, 3 root 0 takes nodes 0 to 2 and stops at node 3, whose parent -1
        // is below 0; root 3 takes nodes 3 and 4.
        for (std::size_t i = static_cast<std::size_t>(rootIndex); i < nodes.size(); ++i) {
            const Template::Node& node = nodes[i];
            const bool isRoot = static_cast<int>(i) == rootIndex;
            SceneObject* nodeParent = parent;
            if (!isRoot) {
                if (node.parent < rootIndex)
                    break; // left the subtree (nodes are in pre-order)
                // Already created, since a parent has a smaller index than its children.
                nodeParent = created[static_cast<std::size_t>(node.parent)];
            }
            SceneObject& object = world.createObject(node.name, nodeParent);
            Transform& transform = object.transform();
            transform.setLocalPosition(node.position);
            transform.setLocalRotation(node.rotation);
            transform.setLocalScale(node.scale);
            // Comes after the stored pose so that the caller's values win. Only the root takes
            // them; the nodes below keep their stored local pose.
            if (isRoot && position)
                transform.setPosition(*position);
            if (isRoot && rotation)
                transform.setRotation(*rotation);
            if (!node.active)
                object.setActive(false);
            created[i] = &object;
            if (isRoot)
                roots.emplace_back(&object);
            for (const Template::ComponentNode& componentNode : node.components) {
                // The parser stored the pointer it got from ComponentRegistry::find, which is what
                // makes this cast valid.
                const auto* type = static_cast<const ComponentRegistry::TypeInfo*>(componentNode.typeInfo);
                Component* component = object.addComponent(type->name);
                if (component && !componentNode.enabled)
                    component->setEnabled(false);
            }
        }
    }
    // Fields are set in a second pass because a link may point to an object created later. Base 0
    // fits, as `created` has one entry for each node. A link to a node outside the built subtrees
    // becomes nullptr.
    const VectorResolver resolver(created, 0);
    for (std::size_t n = 0; n < created.size(); ++n) {
        if (!created[n])
            continue;
        const Template::Node& node = nodes[n];
        const auto& components = created[n]->components();
        // Stored and real components are paired by position, so components() must list them in the
        // order they were added above.
        for (std::size_t c = 0; c < node.components.size() && c < components.size(); ++c) {
            for (const Template::StoredField& stored : node.components[c].fields) {
                const auto* field = static_cast<const ComponentRegistry::FieldInfo*>(stored.fieldInfo);
                field->apply(*components[c], stored.value, resolver);
            }
        }
    }
    // Leaving the construction runs the creation hooks of one subtree, so
    // enter it again for each further root. No hook has run before the
    // first root's, but one may destroy a later root: go by reference.
    for (std::size_t r = 0; r < roots.size(); ++r) {
        SceneObject* object = roots[r].get();
        // The first root closes the construction opened before the objects were created; the later
        // ones need a begin of their own to match their end.
        if (r > 0) {
            if (!object)
                continue;
            world.beginConstruction();
        }
        world.endConstruction(*object);
    }
    // A hook may have destroyed roots, so the result can be shorter than `rootIndices`; the order
    // is kept.
    std::vector<SceneObject*> built;
    for (const Ref<SceneObject>& root : roots) {
        if (SceneObject* object = root.get())
            built.push_back(object);
    }
    return built;
}

} // namespace

// Builds the first top-level object with everything below it; further top-level objects of a scene
// are left out. Returns nullptr if there are no nodes or if the new root was destroyed by a
// creation hook.
SceneObject* Template::instantiate(World& world, SceneObject* parent) const
{
    // Needed because root 0 does not exist in an empty list: a construction would be opened and
    // never closed.
    if (nodes_.empty())
        return nullptr;
    const auto built = buildSubtrees(nodes_, {0}, world, parent, nullptr, nullptr);
    return built.empty() ? nullptr : built.front();
}

// Like the overload above, but the given position and rotation replace the stored ones of the
// root. Its stored scale stays.
SceneObject* Template::instantiate(World& world, const glm::vec3& position, const glm::quat& rotation,
                                   SceneObject* parent) const
{
    if (nodes_.empty())
        return nullptr;
    const auto built = buildSubtrees(nodes_, {0}, world, parent, &position, &rotation);
    return built.empty() ? nullptr : built.front();
}

// Builds all top-level objects in one construction, so references between them are set before the
// first creation hook runs. An empty template gives an empty list.
std::vector<SceneObject*> Template::instantiateAll(World& world) const
{
    return buildSubtrees(nodes_, rootNodes(), world, nullptr, nullptr, nullptr);
}

} // namespace engine
