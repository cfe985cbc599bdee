#pragma once
#include "framework/ui/PackageBaseUI.h"

// Scaffold of the screen; its package, bindings and behaviour arrive with
// the screens.
class ui_setting : public qvo::UI::PackageBaseUI {
public:
    // Loads the screen as a full view / as a dialog; nullptr when the view
    // manager cannot make it.
    static ui_setting* showView(int viewid = 1);
    static ui_setting* showDialog(int viewid = 1);
};
