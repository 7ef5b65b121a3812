// Where the simulator publishes its port: the name it may take and the per-user folder of
// virtual ports, the same rules the console's port list follows.
#pragma once

#include <optional>
#include <string>

namespace sim {

// A port name is one path component: not empty, no '/', not "." or "..", no "..", no backslash
// and no control character.
bool IsValidPortName(const std::string& name);

// The per-user folder of virtual ports: $XDG_RUNTIME_DIR/zavix/ports when XDG_RUNTIME_DIR is
// set to an absolute path, else /tmp/zavix-$UID/ports. Made with mode 0700 when missing; none when
// it cannot be made, does not belong to the user, or others may write into it.
std::optional<std::string> VirtualPortsDirectory();

// True for a real directory (not a link) of the user's that nobody else may write into.
bool OwnedDirectory(const std::string& path);

}  // namespace sim
