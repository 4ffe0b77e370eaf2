/*
 * Fills the component registry first, then renders whatever it holds as reference text.
 */
#include "app/Reference.h"

#include "app/Registration.h"
#include "engine/devtools/ComponentReference.h"

namespace app {

std::string ComponentReference() {
    RegisterComponentTypes();
    return engine::DescribeComponents(engine::ComponentType::Registered());
}

} // namespace app
