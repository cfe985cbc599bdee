/*
 * Gives the shared flags their storage; all start empty or false.
 */
#include "framework/Global.h"

namespace qvo {

std::string Global::mWritePath;
bool Global::mInitRes = false;
bool Global::mIsShowLogo = false;
bool Global::mIsCanOperate = false;

} // namespace qvo
