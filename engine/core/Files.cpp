#include "engine/core/Files.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace engine {
namespace fs = std::filesystem;

namespace {
bool WriteWhole(const std::string& path, std::string_view bytes, std::string* error);
bool PendingInBackground(const std::string& path);
} // namespace

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    // Background writes of the same file asked for earlier land first, as they would have in order.
    if (PendingInBackground(path)) WaitForWrites();
    return WriteWhole(path, bytes, error);
}

namespace {

bool WriteWhole(const std::string& path, std::string_view bytes, std::string* error) {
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

// One thread that writes files whole (temporary copy, fsync, rename) in the order asked for, and
// knows what each file will hold until its last write is done.
class FileWriter {
public:
    static FileWriter& Instance() {
        static FileWriter writer;
        return writer;
    }

    ~FileWriter() {
        {
            std::unique_lock lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // bytes null: delete the file.
    void Queue(const std::string& path, std::shared_ptr<const std::string> bytes, std::string what) {
        const std::string key = Key(path);
        {
            std::unique_lock lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
            const std::uint64_t serial = ++serial_;
            latest_[key] = {bytes, serial};
            queue_.push_back({key, std::move(bytes), std::move(what), serial});
        }
        work_.notify_one();
    }

    // Whether a write or deletion of the file is pending; then `bytes` is what it will hold (null:
    // it will be gone).
    bool Pending(const std::string& path, std::shared_ptr<const std::string>* bytes) {
        std::unique_lock lock(mutex_);
        auto it = latest_.find(Key(path));
        if (it == latest_.end()) return false;
        if (bytes) *bytes = it->second.bytes;
        return true;
    }

    // The pending files of a folder, each with whether it will exist.
    std::vector<std::pair<std::string, bool>> PendingIn(const std::string& dir) {
        std::vector<std::pair<std::string, bool>> out;
        const fs::path folder = fs::path(Key(dir));
        std::unique_lock lock(mutex_);
        for (auto& [key, latest] : latest_) {
            fs::path p(key);
            if (p.parent_path() == folder) out.emplace_back(p.filename().string(), latest.bytes != nullptr);
        }
        return out;
    }

    void WaitAll() {
        std::unique_lock lock(mutex_);
        const std::uint64_t upTo = serial_;
        done_.wait(lock, [&] { return finished_ >= upTo; });
    }

    void SetListener(Files::WrittenListener listener) {
        std::unique_lock lock(mutex_);
        listener_ = std::make_shared<Files::WrittenListener>(std::move(listener));
    }

private:
    struct Op {
        std::string path;
        std::shared_ptr<const std::string> bytes;
        std::string what;
        std::uint64_t serial;
    };
    struct Latest {
        std::shared_ptr<const std::string> bytes;
        std::uint64_t serial;
    };

    static std::string Key(const std::string& path) { return fs::path(path).lexically_normal().string(); }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, with everything written
            Op op = std::move(queue_.front());
            queue_.pop_front();
            auto listener = listener_;
            lock.unlock();
            bool ok = true;
            std::string error;
            if (op.bytes) {
                ok = WriteWhole(op.path, *op.bytes, &error);
                if (!ok) Log::Error(op.what + " cannot be written: " + error);
            } else {
                std::error_code ec;
                fs::remove(op.path, ec);
            }
            if (op.bytes && listener && *listener) (*listener)(op.path, *op.bytes, ok);
            lock.lock();
            // The file holds what it was to hold: later questions go to the disk.
            if (auto it = latest_.find(op.path); it != latest_.end() && it->second.serial == op.serial)
                latest_.erase(it);
            finished_ = op.serial;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Op> queue_;
    std::unordered_map<std::string, Latest> latest_;
    std::shared_ptr<Files::WrittenListener> listener_;
    std::uint64_t serial_ = 0, finished_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

bool PendingInBackground(const std::string& path) {
    return FileWriter::Instance().Pending(path, nullptr);
}

} // namespace

void Files::WriteAtomicInBackground(const std::string& path, std::string bytes, std::string what) {
    FileWriter::Instance().Queue(path, std::make_shared<const std::string>(std::move(bytes)),
                                 std::move(what));
}

void Files::WaitForWrites() {
    FileWriter::Instance().WaitAll();
}

void Files::SetWrittenListener(WrittenListener listener) {
    FileWriter::Instance().SetListener(std::move(listener));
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
    if (FileWriter::Instance().Pending(path, nullptr)) WaitForWrites(); // the damaged copy is the disk's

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
    if (std::shared_ptr<const std::string> pending; FileWriter::Instance().Pending(path, &pending)) {
        if (!pending) return std::nullopt;
        return *pending;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Files::Exists(const std::string& path) {
    if (std::shared_ptr<const std::string> pending; FileWriter::Instance().Pending(path, &pending))
        return pending != nullptr;
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::Delete(const std::string& path) {
    auto& writer = FileWriter::Instance();
    if (std::shared_ptr<const std::string> pending; writer.Pending(path, &pending)) {
        writer.Queue(path, nullptr, {});
        return pending != nullptr || fs::exists(path);
    }
    std::error_code ec;
    return fs::remove(path, ec);
}

bool Files::EnsureDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories() returns false for a folder that already exists, so the answer comes
    // from this check instead.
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
            // On a mismatch the last star swallows one more character and matching resumes behind
            // it. For "a.b.json" against "*.json", the star grows from nothing to "a" and then,
            // after ".b" fails, on to "a.b".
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
        // This process's temporary copies are saves in flight, not files of the folder.
        if (Matches(name, pattern) && TemporaryWriter(name) != ::getpid()) out.push_back(name);
    }
    for (auto& [name, exists] : FileWriter::Instance().PendingIn(dir)) {
        if (!Matches(name, pattern)) continue;
        const bool listed = std::find(out.begin(), out.end(), name) != out.end();
        if (exists && !listed) out.push_back(name);
        if (!exists && listed) std::erase(out, name);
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
    // Relative, so it depends on the working directory.
    return "tovra-data";
}

const std::string& AppData::Path() {
    auto& p = AppDataPath();
    if (p.empty()) SetPath(DefaultPath());
    // The reference is to the shared string itself, so a later SetPath() changes what a holder
    // sees.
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
