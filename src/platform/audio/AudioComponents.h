#pragma once

namespace engine {

// Registers the audio components with ComponentRegistry, so that templates
// can store them:
//   "AudioSource": volume (float), loop (bool), mute (bool),
//                  clip (string, a name under "audios/"), playOnCreate (bool).
// Call once at start-up; calling again is harmless.
void registerAudioComponents();

} // namespace engine
