#include "platform/resources/TextAsset.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

namespace engine {

std::vector<std::string> TextAsset::fileExtensions()
{
    return {".xml", ".txt", ".json", ".bytes"};
}

std::shared_ptr<TextAsset> TextAsset::loadFile(const std::filesystem::path& file, const std::string&)
{
    auto asset = std::make_shared<TextAsset>();
    if (!AtomicFile::read(file, asset->text_)) {
        Log::error("cannot read " + file.string());
        return nullptr;
    }
    return asset;
}

} // namespace engine
