// The few Windows calls the file and resource tests make themselves, kept apart from the framework's
// headers, whose classic type names the Windows headers also declare.
#pragma once

#include <string>

namespace wincalls {
bool SetReadOnly(const std::string& utf8Path, bool readOnly);
bool RemoveFolder(const std::string& utf8Path);
// Opens a file for reading the way most programs do, sharing reads only; nullptr on failure.
void* OpenSharingReadsOnly(const std::string& utf8Path);
void CloseHandle(void* handle);
// The bytes of resource (type, id) of the program at path, loaded as data; empty when none.
std::string Resource(const std::string& utf8Path, int type, int id);
// A value of the version information's Japanese Unicode strings, as UTF-8; empty when none.
std::string VersionString(const std::string& utf8Path, const std::string& name);
// The fixed version information's signature and its file version's major << 16 | minor.
bool FixedVersion(const std::string& utf8Path, unsigned long* signature, unsigned long* versionMS);
}  // namespace wincalls
