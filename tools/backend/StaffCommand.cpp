/*
 * Carries out the staff account commands and supplies the password prompt they use. AddStaff
 * checks the name, obtains a password through the reader it is handed, checks that too, and only
 * then hashes and stores it, so each early return leaves the store untouched. Results go to the
 * streams passed in, while the terminal reader prompts on standard error.
 */
#include "StaffCommand.h"

#include <iostream>

#include <termios.h>
#include <unistd.h>

#include "DashboardAuth.h"

namespace backend {
namespace {

bool ReadLine(std::string& line) {
    if (!std::getline(std::cin, line)) return false;
    // getline strips only the newline, so input with CRLF endings would leave a '\r' in the
    // password: "abc\r\n" becomes "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Turns the terminal's echo off until it goes out of scope.
class NoEcho {
public:
    NoEcho() {
        if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Set only when the change took effect, so the destructor never restores settings that
        // were not read or changed. TCSAFLUSH also drops typed input not yet read.
        active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho() {
        if (active) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios saved{};
    bool active = false;
};

} // namespace

PasswordReader TerminalPasswordReader() {
    return [](const std::string& prompt, std::string& password) {
        // Piped input is read once, with no prompt and no repeat.
        if (!isatty(STDIN_FILENO)) return ReadLine(password);
        auto ask = [](const std::string& text, std::string& answer) {
            std::cerr << text << std::flush;
            bool read;
            {
                // The inner block restores echo before the newline is printed, which stands in for
                // the Enter that was not shown.
                NoEcho quiet;
                read = ReadLine(answer);
            }
            std::cerr << "\n";
            return read;
        };
        std::string again;
        if (!ask(prompt, password) || !ask("Again: ", again)) return false;
        if (password != again) {
            std::cerr << "tovra-backend: the two passwords differ\n";
            return false;
        }
        return true;
    };
}

int AddStaff(DashboardStore& store, const std::string& name, const PasswordReader& read, int hashIterations,
             std::ostream& out, std::ostream& err) {
    if (!DashboardAuth::IsValidName(name)) {
        err << "tovra-backend: a staff name has 1 to " << DashboardAuth::MaxNameBytes
            << " letters, digits and the signs . _ - @\n";
        // A bad name exits with 2; later failures exit with 1.
        return 2;
    }
    std::string password;
    if (!read("Password for staff " + name + ": ", password)) {
        err << "tovra-backend: no password given; nothing changed\n";
        return 1;
    }
    if (std::string problem = DashboardAuth::PasswordProblem(password); !problem.empty()) {
        err << "tovra-backend: " << problem << "; nothing changed\n";
        return 1;
    }
    DashboardAuthOptions options;
    options.hashIterations = hashIterations;
    DashboardAuth auth(store, options);
    // True means the account is new. Otherwise the password was replaced, and sessions opened
    // under the old one are ended.
    if (store.SetStaff(name, auth.HashPassword(password))) {
        out << "tovra-backend: added staff " << name << "\n";
    } else {
        store.RemoveSessionsOf(name);
        out << "tovra-backend: changed the password of staff " << name << " and ended their sessions\n";
    }
    return 0;
}

int RemoveStaff(DashboardStore& store, const std::string& name, std::ostream& out, std::ostream& err) {
    if (!store.RemoveStaff(name)) {
        err << "tovra-backend: there is no staff account " << name << "\n";
        return 1;
    }
    out << "tovra-backend: removed staff " << name << " and ended their sessions\n";
    return 0;
}

} // namespace backend
