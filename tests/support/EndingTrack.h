#pragma once
// The least track a level needs for the game to build it: the level rules
// (LevelRules) refuse a level that could never end. A road from z -10 to
// 60, 6 wide with its top at y 0, borders along both edges and behind the
// start, and the end line across it at z 60. Paste it inside a level's
// root object.
namespace ending_track {

inline const char* const objects =
    "<object name=\"track\">"
    "<object name=\"road\" position=\"0 -0.25 25\"><component type=\"BoxCollider\" size=\"6 0.5 70\"/></object>"
    "<object name=\"borderL\" position=\"-3.5 0.5 25\"><component type=\"BorderTrigger\"/>"
    "<component type=\"BoxCollider\" size=\"1 3 70\" isTrigger=\"true\"/></object>"
    "<object name=\"borderR\" position=\"3.5 0.5 25\"><component type=\"BorderTrigger\"/>"
    "<component type=\"BoxCollider\" size=\"1 3 70\" isTrigger=\"true\"/></object>"
    "<object name=\"borderBack\" position=\"0 0.5 -10.5\"><component type=\"BorderTrigger\"/>"
    "<component type=\"BoxCollider\" size=\"8 3 1\" isTrigger=\"true\"/></object>"
    "<object name=\"endLine\" position=\"0 1.5 60\"><component type=\"EndLineTrigger\"/>"
    "<component type=\"BoxCollider\" size=\"6 3 0.5\" isTrigger=\"true\"/></object>"
    "</object>";

} // namespace ending_track
