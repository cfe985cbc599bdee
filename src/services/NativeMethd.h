#pragma once
#include <string>

// The game's facade over native services. Scaffold: only the analytics
// wrappers the screens call, which do nothing until analytics is attached.
class NativeMethd {
public:
    static void onEvent(const std::string& key, const std::string& param);
    static void onMissionBegin(const std::string& levelid);
    static void onMissionSuccess(const std::string& level);
    static void onMissionFaild(const std::string& level, const std::string& type);
};
