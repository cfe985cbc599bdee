#pragma once
#include "framework/ui/PackageBaseUI.h"

// Scaffold of the screen; its package, bindings and behaviour arrive with
// the screens.
class ui_settlement : public qvo::UI::PackageBaseUI {
public:
    // Loads the screen as a full view / as a dialog; nullptr when the view
    // manager cannot make it.
    static ui_settlement* showView(int viewid = 2);
    static ui_settlement* showDialog(int viewid = 2);
};
