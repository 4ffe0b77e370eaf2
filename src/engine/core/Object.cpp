#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

using registry::detail::Slot;

// Process-wide on purpose: generations never repeat, so a Ref kept in a static across scene
// loads, or even across two engine worlds in one test binary, can never resolve to a stranger.
struct Registry {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays empty: the null id
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry(); // never destroyed: objects may outlive statics
    return *registry;
}

} // namespace

Object::Object() {
    Registry& r = TheRegistry();
    uint32_t index;
    if (!r.freeSlots.empty()) {
        index = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back(Slot{});
        registry::detail::gSlots = r.slots.data();
        registry::detail::gSlotCount = static_cast<uint32_t>(r.slots.size());
        // Room for every slot to come free, so that destroying (in play) allocates nothing.
        if (r.freeSlots.capacity() < r.slots.size()) {
            r.freeSlots.reserve(r.slots.capacity());
        }
    }
    r.slots[index].object = this;
    _id = ObjectId{index, r.slots[index].generation};
    ++r.live;
}

Object::~Object() {
    Registry& r = TheRegistry();
    Slot& slot = r.slots[_id.index];
    slot.object = nullptr;
    ++slot.generation;
    r.freeSlots.push_back(_id.index);
    --r.live;
    ++registry::detail::gLifeChanges;
}

namespace registry {
namespace detail {
Slot* gSlots = nullptr;
uint32_t gSlotCount = 0;
uint64_t gLifeChanges = 0;
} // namespace detail

size_t LiveCount() {
    return TheRegistry().live;
}

} // namespace registry
} // namespace engine
