// Which tween owns each channel: an open-addressing table keyed by (target, property), each
// entry holding the owner of every axis of that value.
#include <bit>

#include "engine/tween/TweenPool.h"

namespace engine {

namespace tween_detail {

namespace {
uint64_t Mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}
} // namespace

ChannelTable::ChannelTable() : _entries(1024) {}

size_t ChannelTable::Home(const Key& key) const {
    const uint64_t object = (static_cast<uint64_t>(key.target.index) << 32) | key.target.generation;
    const uint64_t h = Mix64(object ^ (key.property * 0x9e3779b97f4a7c15ull));
    return static_cast<size_t>(h) & (_entries.size() - 1);
}

size_t ChannelTable::Slot(const Key& key) const {
    const size_t mask = _entries.size() - 1;
    size_t i = Home(key);
    while (_entries[i].used && !(_entries[i].key == key)) {
        i = (i + 1) & mask;
    }
    return i;
}

uint32_t ChannelTable::Exchange(const Key& key, uint8_t axes, Owner owner, Owner (&previous)[4],
                                uint32_t hint) {
    // A step claims the same value on every pass of its sequence: the entry is usually still
    // where its last claim found it.
    size_t i;
    if (hint < _entries.size() && _entries[hint].used && _entries[hint].key == key) {
        i = hint;
    } else {
        if ((_count + 1) * 2 > _entries.size()) {
            Grow();
        }
        i = Slot(key);
    }
    Entry& e = _entries[i];
    if (!e.used) {
        e = Entry{key, {}, true};
        ++_count;
    }
    for (Owner& p : previous) {
        p = {};
    }
    for (unsigned m = axes & 15u; m != 0; m &= m - 1) {
        const int axis = std::countr_zero(m);
        previous[axis] = e.owners[axis];
        e.owners[axis] = owner;
    }
    return static_cast<uint32_t>(i);
}

void ChannelTable::Release(const Key& key, uint8_t axes, Owner owner, uint32_t hint) {
    // The entry is usually still where its claim put it; other deletions and growth move it.
    const bool there = hint < _entries.size() && _entries[hint].used && _entries[hint].key == key;
    const size_t i = there ? hint : Slot(key);
    Entry& e = _entries[i];
    if (!e.used) {
        return;
    }
    for (unsigned m = axes & 15u; m != 0; m &= m - 1) {
        Owner& o = e.owners[std::countr_zero(m)];
        if (o.index == owner.index && o.generation == owner.generation) {
            o = {}; // still its own: not taken over by a newer tween meanwhile
        }
    }
    // An entry whose axes are all free stays, for the next claim of the value (a sequence's
    // next pass, a tween started again); Grow drops the ones still free then.
}

bool ChannelTable::Held(const Entry& e) {
    static_assert(kNoRecord == 0);
    return (e.owners[0].index | e.owners[1].index | e.owners[2].index | e.owners[3].index) != 0;
}

void ChannelTable::Grow() {
    size_t held = 0;
    for (const Entry& e : _entries) {
        held += e.used && Held(e) ? 1 : 0;
    }
    // Doubled only when the held entries alone would fill it by half soon.
    const size_t size = (held + 1) * 4 > _entries.size() ? _entries.size() * 2 : _entries.size();
    std::vector<Entry> old(size);
    old.swap(_entries);
    _count = 0;
    const size_t mask = _entries.size() - 1;
    for (const Entry& e : old) {
        if (e.used && Held(e)) {
            size_t i = Home(e.key);
            while (_entries[i].used) {
                i = (i + 1) & mask;
            }
            _entries[i] = e;
            ++_count;
        }
    }
}

} // namespace tween_detail

} // namespace engine
