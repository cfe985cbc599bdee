#pragma once
#include "platform/core/Component.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Plays keyframed clips of local position, rotation and scale on its object
// and the children its tracks name, moving between states by the
// transitions of its controller (see AnimatorController). Bool parameters
// steer the transitions: setBool("isDrift", true).
//
// Each frame (scaled game time, times `speed`): the first transition, in
// the controller's order, whose source is the current state (or "any") and
// whose conditions hold is taken, then the state's clip advances and its
// channels are written. Channels a clip has no key for are left alone, so
// game code may move the same object along other channels.
//
// A disabled animator (or one on an inactive object) holds its pose and its
// place in the clip; enabling it again carries on from there. One that has
// never run leaves the pose untouched, so an animator disabled in its
// template plays from the start when first enabled.
class Animator : public Component {
public:
    float speed = 1.0f;

    // Resource path of an ".anim" controller; loaded at the first update.
    const std::string& controllerPath() const { return controllerPath_; }
    void setControllerPath(const std::string& path);
    // The controller notation inline, lines separated by ';' (takes
    // precedence over the path). A text that does not parse is logged as
    // an error and leaves the animator idle.
    void setDefinition(const std::string& text);
    // The checks a template's stored `definition` and `controller` pass
    // when the template is read, so that a broken one refuses the template
    // like any other bad value: true for text that parses (or is empty) and
    // for a path that names a controller file that parses (or is empty);
    // otherwise false with "source:line: problem" in `problem`.
    static bool checkDefinition(const std::string& text, std::string& problem);
    static bool checkControllerPath(const std::string& path, std::string& problem);
    void setController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    // Parameters the controller declares start at their declared values;
    // setting an undeclared one adds it.
    void setBool(std::string_view name, bool value);
    // false for a parameter never declared nor set.
    bool getBool(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // "" before the first update or without a controller.
    const std::string& currentState() const { return state_; }
    float stateTime() const { return time_; }
    // True once a "once" clip has played to its end.
    bool isStateDone() const;
    // Jumps to a state now, without a blend; false if there is no such clip.
    bool play(std::string_view state);

    // One step of `seconds`; the frame hook calls it with the frame time.
    void update(float seconds);

    void onFrame() override;

private:
    struct Snapshot {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    void ensureController();
    void enter(const std::string& state, float blend);
    void apply();
    SceneObject* target(const std::string& path);

    std::string controllerPath_;
    std::string definition_;
    std::shared_ptr<const AnimatorController> controller_;
    bool controllerTried_ = false;
    std::map<std::string, bool, std::less<>> parameters_;
    std::string state_;
    float time_ = 0.0f;
    float blendTime_ = 0.0f;
    float blendLength_ = 0.0f;
    std::map<std::string, Snapshot> blendFrom_;
    std::map<std::string, Ref<SceneObject>> targets_;
    // The current state's clip (nullptr: none) and, by its tracks, what
    // each found to move and the rotation its last Euler angles made.
    const AnimatorController::Clip* clip_ = nullptr;
    struct TrackState {
        Ref<SceneObject> target;
        bool hasRotation = false;
        glm::vec3 euler{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    std::vector<TrackState> tracks_;
};

} // namespace engine
