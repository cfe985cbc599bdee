#include "services/NativeMethd.h"

void NativeMethd::onEvent(const std::string&, const std::string&) {}
void NativeMethd::onMissionBegin(const std::string&) {}
void NativeMethd::onMissionSuccess(const std::string&) {}
void NativeMethd::onMissionFaild(const std::string&, const std::string&) {}
