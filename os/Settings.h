#pragma once
// The user's settings store, the session's autostart entries and the
// machine's identity.
//
// Settings: named string values under keys (paths of names separated by
// backslashes, such as "Control Panel\Desktop") in one of two hives, the
// user's and the machine's. Each hive is one INI file in the application's
// folder of the user's configuration home: a section per key, a line
// "name=value" per value. Names and keys are matched ignoring case, as the
// values' readers expect.
#include <string>

namespace os {

enum class EHive { CurrentUser, LocalMachine };

// $XDG_CONFIG_HOME, else ~/.config; never ends with a separator.
std::string ConfigHome();

// The INI file of a hive for an application: <config home>/<app>/<hive>.ini,
// the hive named "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
std::string SettingsFilePath(const std::string& app, EHive hive);

// Reads a value; false when the file, the key or the value is missing.
bool ReadSetting(const std::string& app, EHive hive, const std::string& key, const std::string& name,
                 std::string& value);
// Writes a value, creating the file, the section or the line as needed and
// keeping everything else of the file. The file is replaced whole, so a
// failed write leaves the old one. False when it cannot be written, or when
// the key, name or value holds a line break (or the name a '=').
bool WriteSetting(const std::string& app, EHive hive, const std::string& key, const std::string& name,
                  const std::string& value);

// The XDG autostart entry <config home>/autostart/<entry>.desktop.
std::string AutostartPath(const std::string& entry);
// The command line the entry runs, or "" when it is missing, hidden or has an
// empty Exec.
std::string ReadAutostart(const std::string& entry);
// Writes the entry that runs one program without arguments; the path is
// quoted as the desktop entry rules ask when it holds spaces or reserved
// characters. An empty path keeps the file with an empty Exec and
// Hidden=true. The file is never deleted. False when it cannot be written or
// the path holds a control character.
bool WriteAutostart(const std::string& entry, const std::string& displayName, const std::string& program);

// The machine's identity as a GUID in braces, 8-4-4-4-12 upper-case
// hexadecimal digits (38 characters), from /etc/machine-id, else
// /var/lib/dbus/machine-id; "" when neither holds 32 hexadecimal digits.
std::string MachineGuid();
// The same from a given id file (for tests).
std::string MachineGuidFromFile(const std::string& path);

}  // namespace os
