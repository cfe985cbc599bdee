#pragma once

namespace engine {

// What the system's sound library prints while the audio device is looked
// for (a machine without a sound card gets a screenful of "ALSA lib ..."
// lines) goes to the log as debug lines instead of straight to the
// terminal: seen with --verbose, never otherwise. The game's own line says
// that there is no sound device.
class SoundLibraryMessages {
public:
    // Before the audio device is opened; later calls do nothing. Without
    // the library on the machine there is nothing to route.
    static void routeToLog();
};

} // namespace engine
