#pragma once

namespace voltari {

// What the machine is, as far as the texts shown about it care: the system power card is
// titled "Mac power usage" on a Mac and "System power usage" elsewhere.
enum class MachineKind {
    Mac,
    Other,
};

} // namespace voltari
