// The names in a drive's host directory, read once and kept for as long as nothing changes there.
//
// The kernel reports every entry that comes into the directory or leaves it (inotify), so the names
// are read again only after a change; a lookup of a name that is not there then costs the same on a
// drive of ten files or of ten thousand. A change the reports do not cover (the directory replaced,
// a change made on another machine of a network disk) shows in the directory's identity or its
// modification time, and the names are read again too. Where the kernel gives no reports, every
// use reads the directory anew.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dosname.h"

namespace platform {

struct ListedName {
    DosName name;
    std::string hostName;
};

// Reads a drive's directory at the start of the program and removes the temporaries that writes cut
// short by an earlier program left there (see removeIfStaleTemporary). Nothing happens when the
// drive has no directory or it cannot be read: the first use reports that.
void readDriveAtStart(char drive);

// The entries of a drive's directory that answer to valid DOS names, of every kind, as the
// directory holds them now, in the directory's own order. Fails with 57 when it cannot be read.
// The names are handed over, not kept: a drive of years of tracks costs no memory between listings,
// which are few (the catalogue's at the start).
std::vector<ListedName> driveNames(char drive);

// The host name of the first entry that answers to the DOS name while spelled otherwise than its
// own host name (hostNameOf): in lower case, or in Shift-JIS bytes. Nothing when there is none or
// the directory cannot be read.
std::optional<std::string> otherSpellingOf(const DosName& name);

// Forgets what is kept of a drive, whose directory has changed.
void forgetDriveNames(char drive);

}  // namespace platform
