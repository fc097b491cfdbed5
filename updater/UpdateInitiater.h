#pragma once

namespace Kvup {

// Keeps an accepted update until the very end of the run: the application object
// holds one, and releasing it starts the installer after the program has quit.
class UpdateInitiater
{
public:
    UpdateInitiater() = default;
    UpdateInitiater(const UpdateInitiater&) = delete;
    UpdateInitiater& operator=(const UpdateInitiater&) = delete;
    ~UpdateInitiater();
};

} // namespace Kvup
