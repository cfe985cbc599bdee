#pragma once

// Registers every component type a template or scene may name: the
// engine's, the framework's, the game's and the demo's. Safe to call more
// than once; what is registered stays for the process.
void registerAppComponents();
