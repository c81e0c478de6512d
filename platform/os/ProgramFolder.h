#pragma once

#include <QString>

namespace os {

// The folder the program's own files live in (ini files, placement file,
// dictionaries), with a trailing '/', so that a file name can be appended as
// it is. It is the folder of the running executable unless the environment
// variable ARVENDIA_PROGRAM_DIR names another one (the demo and the tests use
// it to run the programs on a folder of their own).
QString ProgramFolder();

// ProgramFolder() followed by the executable's file name (for files named
// after the program, such as "<program>.pos").
QString ProgramFile();

} // namespace os
