/*
 * Binds the property names used in stored templates to AudioSource setters, so a stored volume is
 * clamped just like one set from code.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"

namespace engine {

void registerAudioComponents()
{
    ComponentRegistry::add<AudioSource>("AudioSource")
        .setter("volume", &AudioSource::setVolume)
        .setter("loop", &AudioSource::setLoop)
        .setter("mute", &AudioSource::setMute)
        .setter("clip", &AudioSource::setClipName)
        .setter("playOnCreate", &AudioSource::setPlayOnCreate);
}

} // namespace engine
