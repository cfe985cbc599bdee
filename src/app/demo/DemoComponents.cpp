/*
 * Registers the three demo components by name, each with the public members that can be set by
 * field name. The names are plain strings, so renaming a member in C++ leaves the registered name
 * as it was.
 */
#include "app/demo/DemoComponents.h"

#include "app/demo/DemoBouncer.h"
#include "app/demo/DemoSpawner.h"
#include "app/demo/DemoSpinner.h"
#include "platform/core/ComponentRegistry.h"

void registerDemoComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::add<DemoSpinner>("DemoSpinner").field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
    ComponentRegistry::add<DemoBouncer>("DemoBouncer")
        .field("height", &DemoBouncer::height)
        .field("period", &DemoBouncer::period)
        .field("reportAfter", &DemoBouncer::reportAfter);
    ComponentRegistry::add<DemoSpawner>("DemoSpawner")
        .field("templatePath", &DemoSpawner::templatePath)
        .field("interval", &DemoSpawner::interval)
        .field("lifetime", &DemoSpawner::lifetime);
}
