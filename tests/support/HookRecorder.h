#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A component that writes "name:hook" into one log shared by every recorder,
// so a test can assert the order of hooks across objects and components.
// The name is `label` when set, else the object's name. Hook names: create,
// enable, start, physicsStep, frame, afterFrame, disable, destroy,
// triggerEnter, triggerExit.
//
// An action attached with on() runs inside that hook, right after the entry
// is written. An action may destroy its own recorder; it is copied before it
// runs so that it survives that.
class HookRecorder : public engine::Component {
public:
    using Action = std::function<void(HookRecorder&)>;

    static std::vector<std::string>& log()
    {
        static std::vector<std::string> entries;
        return entries;
    }

    // The log kept to the entries of these hooks, in order.
    static std::vector<std::string> logOf(std::initializer_list<std::string_view> hooks)
    {
        std::vector<std::string> kept;
        for (const std::string& entry : log()) {
            const std::string_view hook = std::string_view(entry).substr(entry.rfind(':') + 1);
            if (std::find(hooks.begin(), hooks.end(), hook) != hooks.end())
                kept.push_back(entry);
        }
        return kept;
    }

    // How many entries equal "name:hook".
    static long count(std::string_view entry) { return std::count(log().begin(), log().end(), entry); }

    std::string label;

    // Replaces any action already attached to `hook`; nullptr removes it.
    void on(std::string_view hook, Action action)
    {
        if (action)
            actions_[std::string(hook)] = std::move(action);
        else if (auto found = actions_.find(hook); found != actions_.end())
            actions_.erase(found);
    }

    std::string name() const { return label.empty() ? sceneObject().name() : label; }

    void onCreate() override { record("create"); }
    void onEnable() override { record("enable"); }
    void onStart() override { record("start"); }
    void onPhysicsStep() override { record("physicsStep"); }
    void onFrame() override { record("frame"); }
    void onAfterFrame() override { record("afterFrame"); }
    void onDisable() override { record("disable"); }
    void onDestroy() override { record("destroy"); }
    void onTriggerEnter(engine::Collider&) override { record("triggerEnter"); }
    void onTriggerExit(engine::Collider&) override { record("triggerExit"); }

private:
    void record(std::string_view hook)
    {
        log().push_back(name() + ":" + std::string(hook));
        auto found = actions_.find(hook);
        if (found == actions_.end())
            return;
        const Action action = found->second;
        action(*this);
    }

    std::map<std::string, Action, std::less<>> actions_;
};
