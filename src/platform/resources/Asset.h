#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Something the resource loader produced from a file. Each asset type T
// derived from Asset provides
//   static std::vector<std::string> fileExtensions();   // tried in order
//   static std::shared_ptr<T> loadFile(const std::filesystem::path& file,
//                                      const std::string& resourcePath);
// and loadFile returns nullptr (after logging why) for a file it cannot use.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& resourcePath() const { return resourcePath_; }
    const std::filesystem::path& sourceFile() const { return sourceFile_; }

    void setOrigin(std::string resourcePath, std::filesystem::path sourceFile)
    {
        resourcePath_ = std::move(resourcePath);
        sourceFile_ = std::move(sourceFile);
    }

private:
    std::string resourcePath_;
    std::filesystem::path sourceFile_;
};

} // namespace engine
