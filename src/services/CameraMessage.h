#pragma once
#include <string>

// Sends a named message with a text to the main camera's scene object, for
// whatever on it wants to hear of it; none of the game's components does, so
// a message is a trace line of kind "message" (target, name, text). With no
// main camera nothing is sent and false is returned.
class CameraMessage {
public:
    static bool send(const std::string& name, const std::string& text);
};
