#pragma once
#include <string>

namespace qvo {

// Process-wide flags of the boot and the screens. Set by the boot and the
// main screen; never reset within a process.
class Global {
public:
    // Folder prefix of the save file, with its trailing "/"; empty means the
    // working folder.
    static std::string mWritePath;
    // The boot has run in this process.
    static bool mInitRes;
    // The main screen plays its logo animation once while this is set.
    static bool mIsShowLogo;
    // The main screen has started; the player ignores touches until then.
    static bool mIsCanOperate;
};

} // namespace qvo
