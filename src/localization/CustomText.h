#pragma once
#include "platform/canvas/CanvasText.h"

#include <string>

// A canvas text label that shows the text of a key of the text table (Msg).
// The key is set where the widget is placed; the start hook shows its text.
class CustomText : public engine::CanvasText {
public:
    std::string m_msgTextKey = "TextKey_Idx_none";

    // Makes `key` the widget's key and shows its text. When the table has no
    // such key (or has not been loaded) the label shows the key itself and a
    // warning names the object and the key.
    void flushTextKey(std::string key);

    void onStart() override;
};
