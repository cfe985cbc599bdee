#include "platform/render/Font.h"
#include "platform/render/FontFile.h"

#include "support/Prerequisite.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::Font;
using engine::FontFile;

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class FontFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        face_ = readFile(Font::defaultFontFile());
        if (face_.empty())
            CRUST_MISSING_PREREQUISITE() << "the system font " << Font::defaultFontFile()
                                         << " is not installed (fonts-dejavu-core)";
    }
    std::string contents(const FontFile& file) const
    {
        return std::string(reinterpret_cast<const char*>(file.data()), file.size());
    }

    TempFolder folder_;
    std::string face_;
};

// Catches a second copy of a face file for a second font on it (the memory
// this class exists to save), also when it is reached by another name, and
// bytes that differ from the file's.
TEST_F(FontFileTest, OneFileIsMappedOnceForEveryHolder)
{
    const auto path = folder_ / "face.ttf";
    writeFile(path, face_);
    std::filesystem::create_symlink(path, folder_ / "link.ttf");
    std::string error;
    const auto first = FontFile::open(path, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(contents(*first), face_);
    EXPECT_EQ(FontFile::open(path, error), first);
    EXPECT_EQ(FontFile::open(folder_ / "link.ttf", error), first);

    writeFile(folder_ / "other.ttf", face_);
    const auto other = FontFile::open(folder_ / "other.ttf", error);
    ASSERT_TRUE(other) << error;
    EXPECT_NE(other, first) << "another file with the same bytes is another file";
}

// Catches a changed file being served from the old mapping (a new font that
// never shows), and a replaced file pulling the bytes from under the fonts
// that still use the old one.
TEST_F(FontFileTest, AReplacedFileIsMappedAfreshAndTheOldBytesStay)
{
    const auto path = folder_ / "face.ttf";
    writeFile(path, face_);
    std::string error;
    const auto old = FontFile::open(path, error);
    ASSERT_TRUE(old) << error;

    const std::string changed = face_ + "padding";
    writeFile(folder_ / "new.ttf", changed);
    std::filesystem::rename(folder_ / "new.ttf", path);
    const auto fresh = FontFile::open(path, error);
    ASSERT_TRUE(fresh) << error;
    EXPECT_NE(fresh, old);
    EXPECT_EQ(contents(*fresh), changed);
    EXPECT_EQ(contents(*old), face_);
}

// Catches a released mapping being handed out again (a read of unmapped
// memory) instead of the file being mapped anew.
TEST_F(FontFileTest, OpensAgainAfterTheLastHolderLetGo)
{
    const auto path = folder_ / "face.ttf";
    writeFile(path, face_);
    std::string error;
    std::weak_ptr<const FontFile> gone = FontFile::open(path, error);
    EXPECT_TRUE(gone.expired());
    const auto again = FontFile::open(path, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(contents(*again), face_);
}

// Catches unusable files crashing, hanging (a pipe waits for a writer) or
// loading, and errors that do not name the file.
TEST_F(FontFileTest, UnusableFilesAreRefusedNamingThem)
{
    writeFile(folder_ / "empty.ttf", "");
    std::filesystem::create_directory(folder_ / "folder.ttf");
    ASSERT_EQ(::mkfifo((folder_ / "pipe.ttf").c_str(), 0600), 0);
    {
        // Sparse: takes no room on the disk.
        std::ofstream(folder_ / "huge.ttf");
        ASSERT_EQ(::truncate((folder_ / "huge.ttf").c_str(), static_cast<off_t>(FontFile::maxBytes) + 1), 0);
    }
    for (const char* name : {"missing.ttf", "empty.ttf", "folder.ttf", "pipe.ttf", "huge.ttf"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(FontFile::open(folder_ / name, error));
        EXPECT_NE(error.find((folder_ / name).string()), std::string::npos) << error;
    }
}

// Catches a font on a cut or garbled file being accepted, so that reading
// its tables would run past the end of the file (a crash with a mapping).
TEST_F(FontFileTest, FontsOnCutOrForeignFilesAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut in half", face_.substr(0, face_.size() / 2)},
        {"a directory header claiming tables it lacks", face_.substr(0, 16)},
        {"cut inside the directory", face_.substr(0, 40)},
        {"a collection header alone", std::string("ttcf\0\1\0\0\0\0\0\1", 12) + std::string(4, '\0')},
        {"text", "this is not a font, just some text that is long enough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder_ / "bad.ttf";
        writeFile(path, c.bytes);
        std::string error;
        EXPECT_FALSE(Font::load(path, error));
        EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    // The whole file loads.
    const auto path = folder_ / "face.ttf";
    writeFile(path, face_);
    std::string error;
    const auto font = Font::load(path, error);
    ASSERT_TRUE(font) << error;
    EXPECT_GT(font->advance('A', 20.0f), 0.0f);
}

} // namespace
