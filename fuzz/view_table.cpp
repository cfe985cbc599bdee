// The view table, read as the view manager reads it; a refused table
// leaves the caller's map untouched.
#include "support/FuzzWorkspace.h"

#include "framework/common/DataError.h"
#include "framework/common/GameXmlLoader.h"
#include "framework/common/ViewData.h"

#include <cstddef>
#include <cstdint>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorkspace::instance().writeFile("Resources/xmlData/view.xml", FuzzWorkspace::text(data, size));
    std::map<int, qvo::UI::ViewData> table;
    if (!qvo::Common::GameXmlLoader::ParserViewData(table) && !table.empty())
        __builtin_trap();
    qvo::Common::DataError::clear();
    return 0;
}
