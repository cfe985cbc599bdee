#pragma once
#include "platform/core/Component.h"
#include "platform/core/FieldValue.h"
#include "platform/core/Ref.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

// Looks up the objects that a template's references point to.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The new copy of template node `node`, or nullptr.
    virtual SceneObject* object(int node) const = 0;
};

// Creates components by type name and sets the fields that templates store.
//
//   ComponentRegistry::add<Spinner>("Spinner")
//       .field("speed", &Spinner::speed)
//       .field("target", &Spinner::target);   // Ref<SceneObject>
//
// Supported field types: bool, int, enums (stored as int), float,
// std::string, glm::vec2/3/4, Ref<SceneObject>, Ref<SomeComponent>, and
// std::vector of int, float, glm::vec3, std::string or those Refs.
//
// A field may be a member of a base class of the registered type. A type
// may also take over every field registered for its base:
//
//   ComponentRegistry::add<PropTrigger>("PropTrigger").field("mTriggerType", &PropTrigger::mTriggerType);
//   ComponentRegistry::add<BrakeRoad>("BrakeRoad").inherit<PropTrigger>("PropTrigger");
class ComponentRegistry {
public:
    // Checks a stored value when a template is read: false, with the
    // problem in `problem`, refuses the template like any other bad value.
    using FieldCheck = std::function<bool(const FieldValue& value, std::string& problem)>;

    // The numbers a numeric field (int, float, vector, or a list of them)
    // accepts, both ends included; every number of a vector or list must
    // lie within it.
    struct NumberRange {
        double low;
        double high;
    };
    // The range of every numeric field that declares none: far beyond any
    // track, speed or count the game uses, near enough that nothing the
    // game computes from such values overflows a float.
    static constexpr NumberRange defaultRange{-1'000'000.0, 1'000'000.0};

    struct FieldInfo {
        std::string name;
        FieldKind kind;
        std::function<void(Component&, const FieldValue&, const ReferenceResolver&)> apply;
        FieldCheck check;                 // empty: every value of the kind within the range is fine
        NumberRange range = defaultRange; // numeric kinds only
    };

    // Whether a stored value may be given to `field`: its own check accepts
    // it, then its numbers lie within the field's range. False with the
    // problem in `problem` ("mSpeed must be 0.01 to 100, not 1e+38").
    static bool accepts(const FieldInfo& field, const FieldValue& value, std::string& problem);

    struct TypeInfo {
        std::string name;
        const std::type_info* type = nullptr; // the registered C++ type
        std::function<std::pair<std::unique_ptr<Component>, std::uint32_t>()> create;
        // A deque, so parsed templates may keep pointers to fields while
        // more are registered.
        std::deque<FieldInfo> fields;

        const FieldInfo* field(std::string_view fieldName) const;
        // Adds the field, or replaces the one of the same name in place.
        void defineField(FieldInfo info);
    };

    template <class T>
    class Builder {
    public:
        explicit Builder(TypeInfo& info) : info_(&info) {}
        // `member` may belong to T or to a base class of T.
        template <class M, class C>
        Builder& field(std::string name, M C::*member);
        // A field set through a setter, for example setSize(glm::vec3); it
        // too may belong to a base class.
        template <class V, class C>
        Builder& setter(std::string name, void (C::*set)(V));
        // Copies the fields registered so far for base class B, registered
        // as `baseName`; fields defined afterwards replace those of the same
        // name. Logs an error and copies nothing when `baseName` is unknown
        // or was registered for another type.
        template <class B>
        Builder& inherit(std::string_view baseName);
        // Adds a read-time check to the field of that name, listed before.
        Builder& check(std::string_view fieldName, FieldCheck check)
        {
            for (FieldInfo& f : info_->fields) {
                if (f.name == fieldName)
                    f.check = std::move(check);
            }
            return *this;
        }
        // Narrows (or widens) the numbers the numeric field of that name,
        // listed before, accepts; the one way a field's range is declared.
        Builder& range(std::string_view fieldName, double low, double high)
        {
            for (FieldInfo& f : info_->fields) {
                if (f.name == fieldName)
                    f.range = NumberRange{low, high};
            }
            return *this;
        }

    private:
        TypeInfo* info_;
    };

    template <class T>
    static Builder<T> add(std::string name);
    static const TypeInfo* find(std::string_view name);
    static std::vector<std::string> typeNames();

private:
    static TypeInfo& insert(std::string name);
    static void inheritFields(TypeInfo& into, std::string_view baseName, const std::type_info& baseType);

    template <class M>
    struct FieldTraits;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsRefList : std::false_type {};
template <class T>
struct IsRefList<std::vector<Ref<T>>> : std::true_type {
    using Target = T;
};

template <class M>
struct ComponentRegistry::FieldTraits {
    static constexpr FieldKind kind()
    {
        if constexpr (std::is_same_v<M, bool>)
            return FieldKind::Bool;
        else if constexpr (std::is_enum_v<M> || std::is_same_v<M, int>)
            return FieldKind::Int;
        else if constexpr (std::is_same_v<M, float>)
            return FieldKind::Float;
        else if constexpr (std::is_same_v<M, std::string>)
            return FieldKind::String;
        else if constexpr (std::is_same_v<M, glm::vec2>)
            return FieldKind::Vec2;
        else if constexpr (std::is_same_v<M, glm::vec3>)
            return FieldKind::Vec3;
        else if constexpr (std::is_same_v<M, glm::vec4>)
            return FieldKind::Vec4;
        else if constexpr (std::is_same_v<M, Ref<SceneObject>>)
            return FieldKind::ObjectRef;
        else if constexpr (IsRef<M>::value)
            return FieldKind::ComponentRef;
        else if constexpr (std::is_same_v<M, std::vector<int>>)
            return FieldKind::IntList;
        else if constexpr (std::is_same_v<M, std::vector<float>>)
            return FieldKind::FloatList;
        else if constexpr (std::is_same_v<M, std::vector<glm::vec3>>)
            return FieldKind::Vec3List;
        else if constexpr (std::is_same_v<M, std::vector<std::string>>)
            return FieldKind::StringList;
        else if constexpr (std::is_same_v<M, std::vector<Ref<SceneObject>>>)
            return FieldKind::ObjectRefList;
        else if constexpr (IsRefList<M>::value)
            return FieldKind::ComponentRefList;
    }

    static M convert(const FieldValue& value, const ReferenceResolver& resolver)
    {
        if constexpr (std::is_enum_v<M>) {
            return static_cast<M>(std::get<int>(value));
        } else if constexpr (std::is_same_v<M, Ref<SceneObject>>) {
            const auto& links = std::get<NodeLinks>(value).nodes;
            return links.empty() ? M{} : M(resolver.object(links.front()));
        } else if constexpr (IsRef<M>::value) {
            const auto& links = std::get<NodeLinks>(value).nodes;
            SceneObject* target = links.empty() ? nullptr : resolver.object(links.front());
            return target ? M(target->getComponent<typename IsRef<M>::Target>()) : M{};
        } else if constexpr (std::is_same_v<M, std::vector<Ref<SceneObject>>>) {
            M list;
            for (int node : std::get<NodeLinks>(value).nodes)
                list.emplace_back(resolver.object(node));
            return list;
        } else if constexpr (IsRefList<M>::value) {
            using Target = typename IsRefList<M>::Target;
            M list;
            for (int node : std::get<NodeLinks>(value).nodes) {
                SceneObject* target = resolver.object(node);
                list.emplace_back(target ? target->getComponent<Target>() : nullptr);
            }
            return list;
        } else {
            return std::get<M>(value);
        }
    }
};

template <class T>
template <class M, class C>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::field(std::string name, M C::*member)
{
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the registered type or a base of it");
    info_->defineField(FieldInfo{std::move(name),
                                 FieldTraits<M>::kind(),
                                 [member](Component& c, const FieldValue& v, const ReferenceResolver& r) {
                                     static_cast<T&>(c).*member = FieldTraits<M>::convert(v, r);
                                 },
                                 {}});
    return *this;
}

template <class T>
template <class V, class C>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::setter(std::string name, void (C::*set)(V))
{
    static_assert(std::is_base_of_v<C, T>, "the setter must belong to the registered type or a base of it");
    using M = std::remove_cvref_t<V>;
    info_->defineField(FieldInfo{std::move(name),
                                 FieldTraits<M>::kind(),
                                 [set](Component& c, const FieldValue& v, const ReferenceResolver& r) {
                                     (static_cast<T&>(c).*set)(FieldTraits<M>::convert(v, r));
                                 },
                                 {}});
    return *this;
}

template <class T>
template <class B>
ComponentRegistry::Builder<T>& ComponentRegistry::Builder<T>::inherit(std::string_view baseName)
{
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "inherit names a base class of the type");
    inheritFields(*info_, baseName, typeid(B));
    return *this;
}

template <class T>
ComponentRegistry::Builder<T> ComponentRegistry::add(std::string name)
{
    TypeInfo& info = insert(std::move(name));
    info.type = &typeid(T);
    info.create = [] {
        return std::pair<std::unique_ptr<Component>, std::uint32_t>(std::make_unique<T>(), HookMask::of<T>());
    };
    return Builder<T>(info);
}

} // namespace engine
