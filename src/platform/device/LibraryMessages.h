#pragma once

namespace engine {

// What the system's libraries print on their own goes to the log as debug
// lines instead of straight to the terminal: seen with --verbose, never
// otherwise. That is the sound library's search for a card (a machine
// without one gets a screenful of "ALSA lib ..." lines) and SDL's own log.
// The game's own lines say what matters, such as that there is no sound
// device.
class LibraryMessages {
public:
    // Before SDL starts a subsystem; later calls do nothing. A library that
    // is not on the machine has nothing to route.
    static void routeToLog();
};

} // namespace engine
