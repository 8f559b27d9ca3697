#pragma once
// Counted handles to the runners and global stores a story creates.
//
// A handle holds two counted blocks: the story's own block and the object's.
// The story's block is created with one count (the story's own) when the
// story is built; destroying the story marks it not valid and drops that
// count. The object's block counts the handles to the object; when its last
// holder lets go, the object is destroyed through its virtual destructor.
//
// Invariants:
// - a handle is either empty (no blocks, no object) or holds one count on
//   each of its two blocks;
// - a block is freed exactly when its count would drop to zero;
// - access yields the object only while both blocks are valid, so once the
//   story is gone every handle reads as null and copies come out empty.
//
// Counts are plain integers: handles are used from the main thread only.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace ink::runtime {

struct handle_block {
    std::int32_t count = 0;  // number of holders
    bool valid = true;       // false once the story it belongs to is destroyed
};

template <typename T>
class story_handle {
public:
    story_handle() noexcept = default;

    // Made by the story: takes ownership of `object` and counts it against the
    // story's block. If the story's block is no longer valid the handle is
    // empty and the object is destroyed at once.
    story_handle(handle_block* story_block, std::unique_ptr<T> object)
        : _story_block(story_block),
          _object_block(new handle_block{}),
          _object(object.release()) {
        static_assert(std::has_virtual_destructor_v<T>, "objects are destroyed through their interface");
        if (!acquire()) {
            // The block was never shared: free it and the object it stands for.
            delete _object_block;
            delete _object;
            clear();
        }
    }

    story_handle(const story_handle& other) noexcept { copy_from(other); }
    template <typename U>
    requires std::is_convertible_v<U*, T*> story_handle(const story_handle<U>& other)
    noexcept { copy_from(other); }
    story_handle(story_handle&& other) noexcept { take_from(other); }

    story_handle& operator=(const story_handle& other) noexcept {
        if (this != &other) {
            release();
            copy_from(other);
        }
        return *this;
    }
    story_handle& operator=(story_handle&& other) noexcept {
        if (this != &other) {
            release();
            take_from(other);
        }
        return *this;
    }
    ~story_handle() { release(); }

    // The object while both blocks are valid, else null.
    T* get() const noexcept { return live() ? _object : nullptr; }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

    // The same handle seen as a handle to a derived type (the caller knows
    // the object's real type); shares the counts.
    template <typename U>
    story_handle<U> cast() const noexcept {
        story_handle<U> result;
        result._story_block = _story_block;
        result._object_block = _object_block;
        result._object = static_cast<U*>(_object);
        if (!result.acquire()) result.clear();
        return result;
    }

private:
    template <typename>
    friend class story_handle;

    bool live() const noexcept { return _story_block && _object_block && _story_block->valid && _object_block->valid; }

    // Adds this handle's count to both blocks; false (and nothing counted)
    // when either is missing or not valid.
    bool acquire() noexcept {
        if (!live()) return false;
        ++_story_block->count;
        ++_object_block->count;
        return true;
    }

    template <typename U>
    void copy_from(const story_handle<U>& other) noexcept {
        _story_block = other._story_block;
        _object_block = other._object_block;
        _object = other._object;
        if (!acquire()) clear();
    }

    template <typename U>
    void take_from(story_handle<U>& other) noexcept {
        _story_block = other._story_block;
        _object_block = other._object_block;
        _object = other._object;
        other.clear();
    }

    void release() noexcept {
        if (_object_block == nullptr) return;
        release_block(_story_block);
        if (release_block(_object_block)) delete _object;
        clear();
    }

    // Drops one count; frees the block when this was the last. Returns
    // whether it was freed.
    static bool release_block(handle_block* block) noexcept {
        if (block == nullptr) return false;
        if (block->count > 1) {
            --block->count;
            return false;
        }
        delete block;
        return true;
    }

    void clear() noexcept {
        _story_block = nullptr;
        _object_block = nullptr;
        _object = nullptr;
    }

    handle_block* _story_block = nullptr;   // the story's block, shared by all its handles
    handle_block* _object_block = nullptr;  // this object's block, shared by its handles
    T* _object = nullptr;                   // owned jointly by every handle on _object_block
};

}  // namespace ink::runtime
