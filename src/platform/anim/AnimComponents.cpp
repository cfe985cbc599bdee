/*
 * Makes the animator known to the component registry, once per process. Its two sources go through
 * setters, not plain fields, because storing a new one must also drop the controller loaded from
 * the old.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"

namespace engine {

void registerAnimComponents()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ComponentRegistry::add<Animator>("Animator")
        .setter("controller", &Animator::setControllerPath)
        .setter("definition", &Animator::setDefinition)
        .field("speed", &Animator::speed)
        .check("controller",
               [](const FieldValue& v, std::string& problem) {
                   // Parses the whole controller file, not just the path's form.
                   return Animator::checkControllerPath(std::get<std::string>(v), problem);
               })
        .check("definition", [](const FieldValue& v, std::string& problem) {
            return Animator::checkDefinition(std::get<std::string>(v), problem);
        });
}

} // namespace engine
