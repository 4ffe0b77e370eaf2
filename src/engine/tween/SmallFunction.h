// A move-only callable with room for its captures inside itself, so that handing a callback to
// a tween does not touch the heap. Captures of up to kCapacity bytes (a `this` and a few values)
// live inline; a larger callable still works but is moved to the heap once, when stored.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t kCapacity = 48> class SmallFunction;

template <class R, class... Args, size_t kCapacity> class SmallFunction<R(Args...), kCapacity> {
public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, SmallFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
        SmallFunction(F&& f) { // NOLINT: implicit on purpose, like std::function
        using Callable = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Callable> || std::is_member_pointer_v<Callable>) {
            if (f == nullptr) {
                return;
            }
        }
        if constexpr (FitsInline<Callable>()) {
            ::new (static_cast<void*>(_storage)) Callable(std::forward<F>(f));
            _ops = &InlineOps<Callable>::table;
        } else {
            ::new (static_cast<void*>(_storage)) Callable*(new Callable(std::forward<F>(f)));
            _ops = &HeapOps<Callable>::table;
        }
    }

    SmallFunction(SmallFunction&& other) noexcept { MoveFrom(other); }
    SmallFunction& operator=(SmallFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    SmallFunction(const SmallFunction&) = delete;
    SmallFunction& operator=(const SmallFunction&) = delete;
    ~SmallFunction() { Reset(); }

    explicit operator bool() const { return _ops != nullptr; }

    using Invoker = R (*)(void* storage, Args... args);
    /// A callable plain and small enough to be copied byte for byte (trivially copyable, 8
    /// bytes at most, such as a lambda capturing `this`): copies its bytes to `bytes` and
    /// returns the function that calls such a copy, so that a caller may keep the two where it
    /// reads them anyway. Null for any other callable (and nothing copied).
    Invoker PlainInvoker(unsigned char (&bytes)[8]) const {
        if (!_ops || !_ops->plain) {
            return nullptr;
        }
        std::memcpy(bytes, _storage, sizeof bytes);
        return _ops->invoke;
    }
    R operator()(Args... args) { return _ops->invoke(_storage, std::forward<Args>(args)...); }

    void Reset() {
        if (_ops) {
            _ops->destroy(_storage);
            _ops = nullptr;
        }
    }

private:
    struct Ops {
        // Arguments by value: a float goes in a register rather than through memory.
        R (*invoke)(void* storage, Args... args);
        void (*move)(void* from, void* to); // move-constructs into `to` and destroys `from`
        void (*destroy)(void* storage);
        bool plain; // see PlainInvoker
    };

    template <class F> static constexpr bool FitsInline() {
        return sizeof(F) <= kCapacity && alignof(F) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<F>;
    }

    template <class F> struct InlineOps {
        static F& Get(void* s) { return *std::launder(static_cast<F*>(s)); }
        static R Invoke(void* s, Args... args) { return Get(s)(std::forward<Args>(args)...); }
        static void Move(void* from, void* to) {
            ::new (to) F(std::move(Get(from)));
            Get(from).~F();
        }
        static void Destroy(void* s) { Get(s).~F(); }
        static constexpr Ops table{&Invoke, &Move, &Destroy,
                                   std::is_trivially_copyable_v<F> && sizeof(F) <= 8 &&
                                       alignof(F) <= 8};
    };

    template <class F> struct HeapOps {
        static F*& Get(void* s) { return *std::launder(static_cast<F**>(s)); }
        static R Invoke(void* s, Args... args) { return (*Get(s))(std::forward<Args>(args)...); }
        static void Move(void* from, void* to) { ::new (to) F*(Get(from)); }
        static void Destroy(void* s) { delete Get(s); }
        static constexpr Ops table{&Invoke, &Move, &Destroy, false};
    };

    void MoveFrom(SmallFunction& other) {
        if (other._ops) {
            other._ops->move(other._storage, _storage);
            _ops = other._ops;
            other._ops = nullptr;
        }
    }

    alignas(std::max_align_t) unsigned char _storage[kCapacity];
    const Ops* _ops = nullptr;
};

} // namespace engine
