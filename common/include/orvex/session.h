// What a program of the workbench sets up in its environment before the
// windowing toolkit starts.
#pragma once

namespace orvex {

// When XDG_RUNTIME_DIR is not set (root in a container, a plain ssh session),
// points it at a private folder of this user under the temporary folder, made
// with the permissions the toolkit asks for, so the toolkit has nothing to warn
// the user about. An unusable folder leaves the variable unset.
void EnsureRuntimeFolder();

} // namespace orvex
