#pragma once
#include "framework/BagValue.h"

#include <memory>
#include <stack>
#include <string>

namespace qvo {

// The parameter bag that travels with a named broadcast (BroadcastHandler).
// Bundles come from a process-wide pool: take one with getDefaultBundle()
// and give it back with recovery(); a holder must not use a bundle after
// giving it back. A bundle in the pool is always empty. Storing and reading
// follow BagValue's rules.
class DataBundle : public std::enable_shared_from_this<DataBundle> {
public:
    // The bundle given back last, or a new empty one when the pool is empty.
    static std::shared_ptr<DataBundle> getDefaultBundle();

    bool haskey(const std::string& key) const;
    // A missing key is ignored.
    void removekey(const std::string& key);

    template <class T>
    DataBundle& setValue(const std::string& key, T value)
    {
        BagValue::store(m_dicParams, key, std::move(value));
        return *this;
    }
    template <class T>
    T getValue(const std::string& key, T defaultvalue = T()) const
    {
        return BagValue::read<T>(m_dicParams, key, std::move(defaultvalue));
    }

    // Adds every entry to `dest`. Throws DuplicateKeyError at the first key
    // that `dest` already holds; the entries added before it stay.
    void copyData(BagValue::Map& dest) const;

    // Empties the bundle and puts it back into the pool. A bundle already in
    // the pool is not put there twice.
    void recovery();

private:
    DataBundle() = default;
    void clearData();

    static std::stack<std::shared_ptr<DataBundle>> m_defaultBundle;
    BagValue::Map m_dicParams;
    bool inPool_ = false;
};

} // namespace qvo
