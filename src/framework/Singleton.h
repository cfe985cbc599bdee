#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qvo {

// A single-instance component: the first live T registers itself, a later
// one destroys its own scene object at creation. T derives from Singleton<T>.
template <class T>
class Singleton : public engine::Component {
public:
    using Listener = std::function<void()>;
    using Token = std::size_t;

    // The registered instance, nullptr when none (or when it was destroyed).
    static T* s_Instance() { return s_instance; }
    static bool s_InstanceExists() { return s_instance != nullptr; }

    // Listeners told when an instance registers. Adding and removing swap
    // the list atomically, so a list being invoked is never changed.
    static Token addInstanceSet(Listener listener)
    {
        const Token token = ++lastToken();
        update([&](List& list) { list.emplace_back(token, listener); });
        return token;
    }
    static void removeInstanceSet(Token token)
    {
        update([&](List& list) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->first == token) {
                    list.erase(it);
                    return;
                }
            }
        });
    }

protected:
    static void setS_Instance(T* instance) { s_instance = instance; }

    void onCreate() override
    {
        if (s_instance) {
            world().destroy(sceneObject());
            return;
        }
        s_instance = static_cast<T*>(this);
        if (const auto list = listeners().load())
            for (const auto& entry : *list)
                entry.second();
    }
    void onDestroy() override
    {
        if (s_instance == static_cast<T*>(this))
            s_instance = nullptr;
    }

private:
    using List = std::vector<std::pair<Token, Listener>>;

    static std::atomic<std::shared_ptr<const List>>& listeners()
    {
        static std::atomic<std::shared_ptr<const List>> value;
        return value;
    }
    static std::atomic<Token>& lastToken()
    {
        static std::atomic<Token> value{0};
        return value;
    }
    template <class Change>
    static void update(Change change)
    {
        std::shared_ptr<const List> old = listeners().load();
        for (;;) {
            auto next = std::make_shared<List>(old ? *old : List{});
            change(*next);
            if (listeners().compare_exchange_weak(old, std::shared_ptr<const List>(std::move(next))))
                return;
        }
    }

    static inline T* s_instance = nullptr;
};

} // namespace qvo
