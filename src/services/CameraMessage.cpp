/*
 * Looks up the main camera on each call and keeps no reference, so a message goes to the camera
 * that is current at that moment.
 */
#include "services/CameraMessage.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"
#include "platform/render/Camera.h"

bool CameraMessage::send(const std::string& name, const std::string& text)
{
    engine::Camera* camera = engine::Camera::main();
    if (!camera)
        return false;
    engine::Trace::record("message")
        .field("target", camera->sceneObject().name())
        .field("name", name)
        .field("text", text)
        .write();
    return true;
}
