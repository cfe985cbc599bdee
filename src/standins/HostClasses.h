#pragma once

namespace engine::host {

struct State;

// Each adds its classes to the simulated host, once, when the host is built.
// The engine's player class, the host activity and its context, and
// java.lang.Class.
void buildActivityClasses(State& s);
// android.widget.Toast: made and shown on the UI thread only.
void buildToastClass(State& s);
// The store's billing library: client, builders, purchases and results.
void buildBillingClasses(State& s);

} // namespace engine::host
