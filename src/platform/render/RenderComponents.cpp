/*
 * Binds names to members of five component types, so that their fields can be set by name. Each
 * chain opens with the type's own name and then adds its members one after another; the strings
 * are what a template has to use, so renaming one breaks templates that use the old name, while
 * renaming the C++ member does not. The type's header and its chain here have to be kept in step
 * by hand.
 */
#include "platform/render/RenderComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OverlayText.h"
#include "platform/render/ParticleEmitter.h"

namespace engine {

void registerRenderComponents()
{
    static bool done = false;
    if (done)
        return;
    // Set before the first add, so a repeated call returns at once. The flag is a plain bool
    // without a lock, so the first call must not race with another.
    done = true;
    ComponentRegistry::add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("skyTopColor", &Camera::skyTopColor)
        .field("skyHorizonColor", &Camera::skyHorizonColor)
        .field("groundColor", &Camera::groundColor)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd);
    // The mesh and the texture go through member functions instead of a plain write, so whatever
    // those functions do also happens when a template sets the value.
    ComponentRegistry::add<MeshRenderer>("MeshRenderer")
        .setter("mesh", &MeshRenderer::setMesh)
        .field("color", &MeshRenderer::color)
        .setter("texture", &MeshRenderer::setTexturePath)
        .field("lit", &MeshRenderer::lit)
        .field("castShadow", &MeshRenderer::castShadow)
        .field("receiveShadow", &MeshRenderer::receiveShadow);
    ComponentRegistry::add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambientSky", &Light::ambientSky)
        .field("ambientGround", &Light::ambientGround)
        .field("shadowStrength", &Light::shadowStrength);
    ComponentRegistry::add<ParticleEmitter>("ParticleEmitter")
        .field("count", &ParticleEmitter::count)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("speedMin", &ParticleEmitter::speedMin)
        .field("speedMax", &ParticleEmitter::speedMax)
        .field("spread", &ParticleEmitter::spread)
        .field("gravity", &ParticleEmitter::gravity)
        .field("drag", &ParticleEmitter::drag)
        .field("colors", &ParticleEmitter::colors)
        .field("sizeStart", &ParticleEmitter::sizeStart)
        .field("sizeEnd", &ParticleEmitter::sizeEnd)
        .field("endAlpha", &ParticleEmitter::endAlpha)
        .field("playOnStart", &ParticleEmitter::playOnStart)
        .field("repeatInterval", &ParticleEmitter::repeatInterval)
        .field("seed", &ParticleEmitter::seed)
        .check("count", [](const FieldValue& v, std::string& problem) {
            // std::get<int> throws when the value holds another type, so this check relies on
            // count staying an int field.
            return ParticleEmitter::checkCount(std::get<int>(v), problem);
        });
    ComponentRegistry::add<OverlayText>("OverlayText")
        .field("text", &OverlayText::text)
        .field("position", &OverlayText::position)
        .field("width", &OverlayText::width)
        .field("size", &OverlayText::size)
        .field("color", &OverlayText::color)
        .field("align", &OverlayText::align)
        .field("sortingOrder", &OverlayText::sortingOrder)
        .field("backgroundColor", &OverlayText::backgroundColor);
}

} // namespace engine
