// Widget-free: needs no window and no database.
#pragma once

// Room set aside while work that room refused can end runs (an import and what the page does
// after it), let go of the moment room is refused anywhere along it: what became of the work
// can then be told, in a dialog that takes room of its own, and the window goes on. One is
// held at a time: one made while another is held holds nothing.
class RoomSetAside
{
public:
    RoomSetAside();
    ~RoomSetAside();
    RoomSetAside(const RoomSetAside&) = delete;
    RoomSetAside& operator=(const RoomSetAside&) = delete;

    // Lets go of the room held, if any: wherever room was refused, before anything is told.
    static void LetGo();
};
