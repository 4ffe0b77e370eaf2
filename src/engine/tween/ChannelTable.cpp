// Which tween owns each channel: an open-addressing table keyed by (target, property, axis).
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
    const uint64_t h = Mix64(object ^ Mix64(key.property * 4 + key.axis));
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

ChannelTable::Owner ChannelTable::Exchange(const Key& key, Owner owner) {
    if ((_count + 1) * 2 > _entries.size()) {
        Grow();
    }
    Entry& e = _entries[Slot(key)];
    if (!e.used) {
        e = Entry{key, owner, true};
        ++_count;
        return {};
    }
    const Owner previous = e.owner;
    e.owner = owner;
    return previous;
}

void ChannelTable::Release(const Key& key, Owner owner) {
    const size_t i = Slot(key);
    if (!_entries[i].used || _entries[i].owner.index != owner.index ||
        _entries[i].owner.generation != owner.generation) {
        return; // taken over by a newer tween meanwhile
    }
    // Backward-shift deletion: pull later entries of the probe run into the hole, so lookups
    // never need tombstones.
    const size_t mask = _entries.size() - 1;
    size_t hole = i;
    for (size_t j = (i + 1) & mask; _entries[j].used; j = (j + 1) & mask) {
        const size_t home = Home(_entries[j].key);
        const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!between) {
            _entries[hole] = _entries[j];
            hole = j;
        }
    }
    _entries[hole] = Entry{};
    --_count;
}

void ChannelTable::Grow() {
    std::vector<Entry> old(_entries.size() * 2);
    old.swap(_entries);
    _count = 0;
    for (const Entry& e : old) {
        if (e.used) {
            Exchange(e.key, e.owner);
        }
    }
}

} // namespace tween_detail

} // namespace engine
