#pragma once
#include "framework/Delegate.h"

#include <memory>
#include <string>

namespace qvo {

class DataBundle;

// A named broadcast with its bundle: listeners take (broadcast name, bundle).
class BroadcastHandler : public Delegate<const std::string&, const std::shared_ptr<DataBundle>&> {
public:
    using Delegate::Delegate;
};

} // namespace qvo
