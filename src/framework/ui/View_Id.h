#pragma once

namespace qvo::UI {

// The game's views by their row id in the view table. A view id is a plain
// int wherever the view manager takes one.
enum View_Id : int {
    ui_main = 0,
    ui_setting = 1,
    ui_settlement = 2,
};

} // namespace qvo::UI
