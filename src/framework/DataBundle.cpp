/*
 * Recycles bundles through one static stack: getDefaultBundle pops or creates one, recovery
 * empties and pushes it, and inPool_ records which side it is on.
 */
#include "framework/DataBundle.h"

#include "framework/DuplicateKeyError.h"

namespace qvo {

std::stack<std::shared_ptr<DataBundle>> DataBundle::m_defaultBundle;

std::shared_ptr<DataBundle> DataBundle::getDefaultBundle()
{
    if (m_defaultBundle.empty())
        return std::shared_ptr<DataBundle>(new DataBundle());
    // The move leaves a null pointer on top, which the pop then discards.
    std::shared_ptr<DataBundle> bundle = std::move(m_defaultBundle.top());
    m_defaultBundle.pop();
    bundle->inPool_ = false;
    return bundle;
}

bool DataBundle::haskey(const std::string& key) const
{
    return m_dicParams.find(key) != m_dicParams.end();
}

void DataBundle::removekey(const std::string& key)
{
    m_dicParams.erase(key);
}

void DataBundle::copyData(BagValue::Map& dest) const
{
    for (const auto& [key, value] : m_dicParams) {
        // When the key exists, emplace changes nothing and returns false.
        if (!dest.emplace(key, value).second)
            throw DuplicateKeyError("the destination already holds the key \"" + key + "\"");
    }
}

void DataBundle::clearData()
{
    m_dicParams.clear();
}

void DataBundle::recovery()
{
    // Clearing before the pool test also drops entries stored after an earlier recovery.
    clearData();
    if (inPool_)
        return;
    inPool_ = true;
    m_defaultBundle.push(shared_from_this());
}

} // namespace qvo
