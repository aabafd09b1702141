#pragma once
// Starting other programs and opening documents, the way a desktop program
// hands work to the rest of the session: nothing is waited for, and no shell
// ever reads the arguments.
#include <string>
#include <vector>

namespace os {

// Starts argv[0] (looked up on PATH when it holds no '/') with the arguments
// as given, detached from this process: its result is never read, and it
// leaves no zombie behind. False when argv is empty or the program cannot be
// started.
bool LaunchProgram(const std::vector<std::string>& argv);

// Opens a document or a web address with the desktop's handler for it
// (xdg-open, with the document as its one argument). False when the handler
// cannot be started or the text is empty.
bool OpenDocument(const std::string& pathOrUrl);

// The suffix of program files on this platform ("" here), for paths that
// name a program.
const char* ProgramSuffix();

}  // namespace os
