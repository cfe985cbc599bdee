#pragma once

// Registers the three screens (ui_main, ui_setting, ui_settlement) for view
// templates, each with the fields of its view bases. The application calls
// it after qvo::UI::registerViewComponents().
void registerScreenComponents();
