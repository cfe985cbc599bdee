#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

class Level;

// The rules a level template keeps so that every run of it can end and
// every hit is fair (docs/levels.md, "The rules"). The game manager checks
// them each time it builds a level, after Level::init, and the level check
// prints what they find.
//
// The track is taken to run roughly straight from the player's start to
// the end line, as the autoplay driver takes it. Boxes are compared by
// their world bounds; the road is every solid box collider whose top lies
// within a unit of the start's height. Inactive objects count as well, so
// a level may be checked under an inactive parent, before it has woken.
class LevelRules {
public:
    struct Violation {
        std::string object;  // the object at fault, as a path from the level's root ("level/track/endLine")
        std::string problem; // what is wrong, in one line
        // The level cannot end on some run: no end line, one the road
        // passes by, a guide point that is missing or cannot stop at a
        // table point, a gap in the borders.
        bool fatal = false;
    };

    // Every rule `level` breaks, in the order of docs/levels.md; empty when
    // it keeps them all. The player starts at `start` facing the end line.
    static std::vector<Violation> check(const Level& level, const glm::vec3& start = glm::vec3(0.0f));
};
