#pragma once
// "ovtool inspect FILE": each file format registers its own inspector with a
// static CInspector; the subcommand picks it by the file's extension.

class CInspector {
 public:
  // extension without the dot, compared ignoring case ("igf", "srf", ...).
  // inspect prints the header fields and contents and returns 0 when the
  // engine accepts the file, or 1 with the engine's own message on stderr.
  CInspector(const char* extension, int (*inspect)(const char* path));
};
