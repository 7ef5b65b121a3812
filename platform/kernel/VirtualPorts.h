// The per-user directory of virtual serial ports: symbolic links to terminal devices, each
// link's name being a port name. One rule, shared by the device map and the port opener.
#pragma once

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR/zavix/ports when XDG_RUNTIME_DIR is set (an absolute path), else
// /tmp/zavix-$UID/ports. The /tmp form is used only when /tmp/zavix-$UID is a real directory
// (not a link) owned by the user that nobody else may write; with create it is made with mode
// 0700 where missing. Answers the directory's path, or an empty text when it cannot be used
// (or, without create, when it is missing).
std::string VirtualPortsDirectory(bool create);

}  // namespace platform
