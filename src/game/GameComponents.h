#pragma once

// Registers the game's components and their template-stored fields with
// engine::ComponentRegistry, so that level templates can hold them. Called
// once at start-up, before any template is read; calling it again changes
// nothing.
//
// Besides the field kinds, templates are refused when read (file:line) for
// an enumeration value out of range (PanDevice.moveType, mTriggerType) and
// for a prop whose mTriggerType is not its own class's kind.
void registerGameComponents();
