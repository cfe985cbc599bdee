// Object templates as a level designer or a mod leaves them: parsed, their
// nested templates and overrides resolved, the copy built with every
// component the game registers and run for a few physics steps.
#include "support/FuzzGameWorld.h"
#include "support/FuzzWorkspace.h"

#include "platform/core/Engine.h"
#include "platform/resources/Template.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzGameWorld& world = FuzzGameWorld::instance();
    std::string error;
    const auto parsed = engine::Template::parse(std::string(FuzzWorkspace::text(data, size)), "fuzz.template", error);
    if (parsed) {
        parsed->instantiate(world.engine().world());
        world.run(5);
    }
    world.clear();
    return 0;
}
