#include "engine/core/Files.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    fs::path target(path);
    // One temporary name per write, so that threads writing the same file never share one.
    static std::atomic<unsigned long long> serial{0};
    std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + tmp);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail("cannot write " + tmp);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot flush " + tmp);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return fail("cannot replace " + path);
    }
    // The rename itself reaches the disk only with the folder.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

// The writer's process id of a temporary copy's name ("x.db.tmp4711-3"), or 0 when it is not one.
pid_t TemporaryWriter(std::string_view name) {
    auto at = name.rfind(".tmp");
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + 4);
    auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
    auto digits = [](std::string_view s) {
        return s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
    return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

bool ProcessRuns(pid_t pid) {
    if (pid == ::getpid()) return true;
    // Another user's process answers EPERM: it runs, and its copy is not ours to judge.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::size_t Files::RemoveStaleTemporaries(const std::string& dir, std::string_view pattern) {
    std::size_t removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        pid_t writer = TemporaryWriter(name);
        if (writer <= 0 || !Matches(name, pattern) || !it->is_regular_file(ec) || ProcessRuns(writer))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
        else
            Log::Warning("The temporary copy " + it->path().string() +
                         " cannot be deleted: " + std::strerror(errno));
    }
    if (removed > 0)
        Log::Info("Removed " + std::to_string(removed) + " temporary copies left in " + dir +
                  " by interrupted saves.");
    return removed;
}

std::string Files::KeepAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        std::string aside = path + ".unreadable" + (n == 1 ? std::string() : "-" + std::to_string(n));
        // No-replace, so that a copy kept earlier survives even a race with another process.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        // A file system without no-replace renames: look first.
        if (Exists(aside)) continue;
        return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

std::optional<std::string> Files::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::Delete(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

bool Files::EnsureDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool Files::Matches(std::string_view name, std::string_view pattern) {
    // Iterative glob with "*" only.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] != '*' && pattern[p] == name[n]) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> Files::List(const std::string& dir, std::string_view pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (Matches(name, pattern)) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
std::string& AppDataPath() {
    static std::string path;
    return path;
}
} // namespace

std::string AppData::DefaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Tovra";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/Tovra";
    return "tovra-data";
}

const std::string& AppData::Path() {
    auto& p = AppDataPath();
    if (p.empty()) SetPath(DefaultPath());
    return p;
}

void AppData::SetPath(const std::string& dir) {
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    if (!Files::EnsureDirectory(d)) Log::Error("The app data folder '" + d + "' cannot be created.");
    AppDataPath() = d;
    // It holds passwords and photos: nobody else may list or read it.
    std::error_code ec;
    auto perms = fs::status(d, ec).permissions();
    if (!ec && (perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
        fs::permissions(d, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) Log::Warning("The app data folder '" + d + "' cannot be made private: " + ec.message());
    }
    Files::RemoveStaleTemporaries(d);
}

} // namespace engine
