// The few Windows calls the file tests make themselves, kept apart from the framework's
// headers, whose classic type names the Windows headers also declare.
#pragma once

#include <string>

namespace wincalls {
bool SetReadOnly(const std::string& utf8Path, bool readOnly);
bool RemoveFolder(const std::string& utf8Path);
// Opens a file for reading the way most programs do, sharing reads only; nullptr on failure.
void* OpenSharingReadsOnly(const std::string& utf8Path);
void CloseHandle(void* handle);
}  // namespace wincalls
