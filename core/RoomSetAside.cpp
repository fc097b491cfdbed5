#include "core/RoomSetAside.h"

#include "core/MemoryRoom.h"

#include <cstdlib>

namespace {

// The one held; the program's work runs on one thread.
const RoomSetAside* g_holder = nullptr;
void* g_room = nullptr;

} // namespace

RoomSetAside::RoomSetAside()
{
    if (g_holder)
        return;
    g_holder = this;
    // Only reserved: its pages are never written, so it costs a limit of the address space
    // what the window needs, and the machine's memory nothing.
    g_room = std::malloc(std::size_t(MemoryRoom::kWindowRoom));
}

RoomSetAside::~RoomSetAside()
{
    if (g_holder != this)
        return;
    LetGo();
    g_holder = nullptr;
}

void RoomSetAside::LetGo()
{
    std::free(g_room);
    g_room = nullptr;
}
