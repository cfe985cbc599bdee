#pragma once
#include <string>

namespace qvo::UI {

// One row of the view table ("xmlData/view").
class ViewData {
public:
    // Screen id (the View_Id value); key of the row.
    int m_id = 0;
    // Identifier text of the screen; kept, not used for lookup.
    std::string m_guid;
    // Name of the screen; kept, not used.
    std::string m_name;
    // Project path of the screen's template, such as
    // "Assets/Resources/Prefabs/ui/ui_main.template"; the view manager cuts
    // the resource path out of it.
    std::string m_path;
    // Free description; kept, not used.
    std::string m_describ;
};

} // namespace qvo::UI

namespace qvo::Common {
// The view record is reached from the tables' namespace too.
using UI::ViewData;
} // namespace qvo::Common
