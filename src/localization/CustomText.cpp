/*
 * Fills a label from the text table, falling back to the key itself.
 */
#include "localization/CustomText.h"

#include "localization/Msg.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"

#include <utility>

void CustomText::flushTextKey(std::string key)
{
    // The by-value parameter is a separate copy, so onStart can pass m_msgTextKey itself.
    m_msgTextKey = std::move(key);
    if (Msg::hasKey(m_msgTextKey)) {
        text = Msg::getMsgByKey(m_msgTextKey);
        return;
    }
    text = m_msgTextKey;
    engine::Log::warning(sceneObject().name() + "->CustomText flushTextKey not found the textKey:" + m_msgTextKey);
}

void CustomText::onStart()
{
    flushTextKey(m_msgTextKey);
}
