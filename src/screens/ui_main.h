#pragma once
#include "framework/ui/PackageBaseUI.h"

// Scaffold of the screen; its package, bindings and behaviour arrive with
// the screens.
class ui_main : public qvo::UI::PackageBaseUI {
public:
    // Loads the screen as a full view / as a dialog; nullptr when the view
    // manager cannot make it.
    static ui_main* showView(int viewid = 0);
    static ui_main* showDialog(int viewid = 0);

    // Disables btn_setting: visible, ignoring clicks.
    void disablesSettingButton();
};
