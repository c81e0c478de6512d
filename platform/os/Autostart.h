#pragma once

#include <QString>

namespace os {

// Start at login through an XDG autostart entry: the file "<name>.desktop" in
// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that variable is
// unset or not an absolute path. The entry starts `program` with no arguments.
// A name that is empty or holds '/' is never valid.

QString AutostartFolder();

// True when the entry file exists, whatever program it starts.
bool AutostartEntryExists(const QString& name);
// Writes (or rewrites) the entry; false when it could not be written.
bool CreateAutostartEntry(const QString& name, const QString& program);
// Removes the entry; a missing entry is no failure.
bool RemoveAutostartEntry(const QString& name);

// The Exec value that starts `program` as one argument, quoted and escaped as
// desktop entry files require.
QString DesktopExecValue(const QString& program);

} // namespace os
