#pragma once
#include "support/ViewFixture.h"

#include "localization/Language.h"
#include "localization/Msg.h"
#include "platform/core/Platform.h"

// A view fixture on a desktop build whose language a test chooses, with the
// text table and language put back as they were afterwards.
class TextWidgetFixture : public ViewFixture {
protected:
    TextWidgetFixture() : platform_(engine::Platform::platform()), language_(Language::mCurrentLanguage())
    {
        engine::Platform::setPlatform(engine::DevicePlatform::LinuxPlayer);
    }
    ~TextWidgetFixture() override
    {
        Msg::mInstance.reset();
        Msg::mIsInit = false;
        Language::init(language_);
        engine::Platform::setPlatform(platform_);
    }

    // Runs in `lang`, with its text table loaded as the boot loads it.
    void runIn(engine::DeviceLanguage lang)
    {
        Language::init(lang);
        Msg::init("xmlData/msg_" + Language::getLanguageCode());
    }

private:
    engine::DevicePlatform platform_;
    engine::DeviceLanguage language_;
};
