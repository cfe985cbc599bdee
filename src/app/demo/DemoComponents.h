#pragma once

// Makes the demo scene's components known to templates.
void registerDemoComponents();
