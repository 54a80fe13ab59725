// Environment variables and the save folder.
//
// Rules of this system:
// - GetEnv reads a variable; an unset or empty variable counts as missing.
// - The save folder is "$XDG_DATA_HOME/GumoGumoTarvexium/", else
//   "$HOME/.local/share/GumoGumoTarvexium/", created (with missing parents) when absent; when it
//   cannot be created the fallback is "gameAsset/steam/" under the working directory. The result
//   always ends in '/'. Tests point it at a temporary folder by setting XDG_DATA_HOME.
// - Thread-safe as long as nobody changes the environment at the same time.
#pragma once
#include <string>

namespace gumo::os {

// The variable's value into *out; false when unset or empty.
bool GetEnv(const char* name, std::string* out);
// Sets (or with null value, removes) a variable of this process.
bool SetEnv(const char* name, const char* value);
// Integer value of a variable, or fallback when unset or not a whole number.
long GetEnvInt(const char* name, long fallback);

// The save folder as described above (ends in '/').
std::string GetSaveDirectory();

}  // namespace gumo::os
