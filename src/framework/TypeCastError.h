#pragma once
#include <stdexcept>

namespace qvo {

// Thrown when a parameter bag entry is read as another type than the one it
// was stored with. A programming error: the bag logs nothing and returns no
// default.
class TypeCastError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace qvo
