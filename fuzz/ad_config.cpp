// The ad manager's configuration text (the body of an HTTP reply): a text
// refused leaves the lists as they were; one read gives a limit for every
// network it lists.
#include "support/FuzzWorkspace.h"

#include "services/AdsScript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorkspace::instance();
    AdsScript::ParserCustomConfig(0, "");
    const std::vector<std::string> videos = AdsScript::mVedioList;
    if (!AdsScript::ParserCustomConfig(1, std::string(FuzzWorkspace::text(data, size)))) {
        if (AdsScript::mVedioList != videos)
            __builtin_trap();
        return 0;
    }
    for (const std::string& network : AdsScript::mVedioList) {
        AdsScript::getLimitVideoShow(network);
        AdsScript::getLimitVideoClick(network);
    }
    for (const std::string& network : AdsScript::mInstlList) {
        AdsScript::getLimitInsterstitalShow(network);
        AdsScript::getLimitInsterstitalClick(network);
    }
    return 0;
}
