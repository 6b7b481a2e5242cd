#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "DashboardStore.h"

namespace backend {

// Reads a password without showing it: from the terminal with echo off when standard input is one
// (asking twice), else one line of standard input, for scripts.
using PasswordReader = std::function<bool(const std::string& prompt, std::string& password)>;
PasswordReader TerminalPasswordReader();

// `tovra-backend --add-staff NAME`: asks for the password and sets it, making the account when it
// is new; a changed password ends the account's sessions. `--remove-staff NAME` removes it.
// Returns the program's exit code; `out` gets what was done, `err` what went wrong.
int AddStaff(DashboardStore& store, const std::string& name, const PasswordReader& read, int hashIterations,
             std::ostream& out, std::ostream& err);
int RemoveStaff(DashboardStore& store, const std::string& name, std::ostream& out, std::ostream& err);

} // namespace backend
