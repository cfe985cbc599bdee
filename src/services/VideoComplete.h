#pragma once
#include "framework/Delegate.h"

#include <string>

// Completion of a rewarded video: (reward earned, id of the network that
// served or was tried). Multicast; an empty value is "not set".
using VideoComplete = qvo::Delegate<bool, std::string>;
