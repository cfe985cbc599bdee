#pragma once
#include "platform/core/Log.h"

#include <string>
#include <utility>
#include <vector>

// Collects every log message while it lives, as the game's log hook (and the
// analytics behind it) would see them.
class LogCapture {
public:
    LogCapture()
        : id_(engine::Log::subscribe([this](engine::LogLevel level, const std::string& text, const std::string&) {
              lines_.emplace_back(level, text);
          }))
    {}
    ~LogCapture() { engine::Log::unsubscribe(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::pair<engine::LogLevel, std::string>>& lines() const { return lines_; }

    // The texts of the messages of one level, in order.
    std::vector<std::string> of(engine::LogLevel level) const
    {
        std::vector<std::string> texts;
        for (const auto& [l, text] : lines_) {
            if (l == level)
                texts.push_back(text);
        }
        return texts;
    }

private:
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
    std::size_t id_;
};
