#pragma once
#include <stdexcept>

namespace qvo {

// Thrown by DataBundle::copyData when the destination already holds one of
// the bundle's keys. The entries copied before that key stay copied.
class DuplicateKeyError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

} // namespace qvo
