#pragma once
// The stack of containers that enclose the runner's position.
//
// Bottom: the outermost open container; top: the innermost. An entry is the
// container's id and the byte offset of its START_CONTAINER instruction from
// the start of the instruction section. The stack is restorable, so a
// look-ahead that is undone also undoes the containers it entered and left.
// {all-ones id, offset 0} is the null entry, which can never be pushed.

#include <cstdint>

#include "runtime/impl/restorable_stack.h"

namespace ink::runtime::internal {

struct ContainerData {
    std::uint32_t id = ~std::uint32_t{0};  // container id
    std::uint64_t offset = 0;              // of its START_CONTAINER, in bytes from the instruction section

    friend constexpr bool operator==(const ContainerData&, const ContainerData&) = default;
};

inline constexpr ContainerData null_container{};

class container_stack : public managed_restorable_stack<ContainerData, 20> {
public:
    container_stack() : managed_restorable_stack(null_container) {}
};

}  // namespace ink::runtime::internal
