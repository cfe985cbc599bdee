// Scenes: every root object built, with its instances and overrides, the
// start hooks run and a few physics steps taken, as a scene load does.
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
    const auto parsed = engine::Template::parse(std::string(FuzzWorkspace::text(data, size)), "fuzz.scene", error);
    if (parsed) {
        parsed->instantiateAll(world.engine().world());
        world.run(5);
    }
    world.clear();
    return 0;
}
