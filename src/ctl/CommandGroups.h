#pragma once

namespace pelmar::ctl {

class CommandRegistry;

// Each group of commands lives in its own file and registers itself here.
void registerDeviceCommands(CommandRegistry &registry);
void registerSessionCommands(CommandRegistry &registry);
void registerDoctorCommands(CommandRegistry &registry);

// Every group, in the order the help lists them. A new group is one line.
inline void registerCommandGroups(CommandRegistry &registry)
{
    registerDeviceCommands(registry);
    registerSessionCommands(registry);
    registerDoctorCommands(registry);
}

} // namespace pelmar::ctl
