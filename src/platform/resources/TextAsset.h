#pragma once
#include "platform/resources/Asset.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The text of a ".xml", ".txt" or ".json" resource, as bytes (UTF-8).
class TextAsset : public Asset {
public:
    const std::string& text() const { return text_; }

    static std::vector<std::string> fileExtensions();
    static std::shared_ptr<TextAsset> loadFile(const std::filesystem::path& file, const std::string& resourcePath);

private:
    std::string text_;
};

} // namespace engine
