#pragma once

namespace qvo::UI {

// Registers the view bases with the component registry, so that view
// templates may store their fields ("BaseUI", "PackageBaseUI"). A screen
// registers itself with `.inherit<BaseUI>("BaseUI")` (or PackageBaseUI).
// Safe to call more than once.
void registerViewComponents();

} // namespace qvo::UI
