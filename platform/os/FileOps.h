#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace os {

// Called after every chunk written with the bytes copied so far and the
// source's size; answering false cancels the copy.
using CopyProgress = std::function<bool(qint64 copied, qint64 total)>;

// Copies a file's bytes and permission bits. The copy is written to a
// temporary name in the target's folder, synced, and renamed over the target
// (an existing target is replaced), so the target is either the old file or
// the whole new one. On failure or cancel nothing is left behind, false is
// returned and *error (when given) gets the system's text for the cause (for
// a log; SystemReason gives the user's words for it).
bool CopyFileSynced(const QString& source, const QString& target, const CopyProgress& progress = {},
                    QString* error = nullptr);

// Moves a file to a new name, failing when the target already exists (never
// replaces it, also when another process creates it at the same moment).
bool RenameNoReplace(const QString& source, const QString& target, QString* error = nullptr);

// Makes a folder's entries (new, renamed, removed files) durable.
bool SyncFolder(const QString& folder);

// Bytes that an unprivileged user may still write on the file system holding
// the path; nothing when it cannot be asked.
std::optional<quint64> FreeDiskSpace(const QString& path);

} // namespace os
