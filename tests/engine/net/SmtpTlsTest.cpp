// The SMTP client against a real server that requires STARTTLS and a login (aiosmtpd), with a
// certificate made for the test: the mail goes only over a verified TLS connection.
#include "engine/net/SmtpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. Spawn passes it on so that the child processes
// inherit the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::MailMessage;
using engine::SmtpAccount;
using engine::SmtpClient;
using engine::SmtpResult;

// The arguments are read by position, so their order must match the Spawn call in TlsServer. Each
// accepted mail appends one JSON line to the output file, and a refused one leaves it unchanged.
// The ".ready" file is made only after c.start() has returned, so its presence means that the
// server is up.
const char* kServer = R"(import sys, ssl, json, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
port, cert, key, user, password, out = sys.argv[1:7]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
class Handler:
    async def handle_DATA(self, server, session, envelope):
        with open(out, 'a') as f:
            f.write(json.dumps({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                                "tls": session.ssl is not None}) + "\n")
        return '250 OK'
def auth(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login.decode() == user and data.password.decode() == password
    return AuthResult(success=ok, handled=False)
c = Controller(Handler(), hostname='127.0.0.1', port=int(port), tls_context=ctx, require_starttls=True,
               auth_require_tls=True, auth_required=True, authenticator=auth,
               auth_exclude_mechanism=["CRAM-MD5"], server_hostname='localhost')
c.start()
open(out + '.ready', 'w').close()
try:
    while True:
        time.sleep(1)
finally:
    c.stop()
)";

// Binding to port 0 lets the kernel pick an unused port, and getsockname reads back which one. The
// socket is closed before returning so that the server can bind that port itself.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Starts args[0] with stdout and stderr going to the output file. posix_spawn does not search
// PATH, so args[0] must be a full path. Returns the child's pid, which the caller has to wait for,
// or -1 if it could not start.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added: stderr can only copy stdout once stdout
    // points at the file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A file that does not exist reads as an empty string, which is what Mails() gives before the
// first delivery.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TlsServer {
public:
    TlsServer() {
        dir = fs::temp_directory_path() / ("smtp-tls-" + std::to_string(::getpid()));
        // A leftover ".ready" file from an earlier run with the same pid would end the wait below
        // too soon.
        fs::remove_all(dir);
        fs::create_directories(dir);
        pid_t openssl =
            Spawn({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                   (dir / "key.pem").string(), "-out", (dir / "cert.pem").string(), "-days", "2", "-subj",
                   "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
                  dir / "openssl.txt");
        int status = 0;
        // The key and certificate must be complete before the server starts, because it loads them
        // at once.
        if (openssl > 0) waitpid(openssl, &status, 0);
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before Python opens it.
        std::ofstream(dir / "server.py") << kServer;
        port = FreePort();
        pid = Spawn({"/usr/bin/python3", (dir / "server.py").string(), std::to_string(port),
                     (dir / "cert.pem").string(), (dir / "key.pem").string(), "tovra", "s3cret",
                     (dir / "mails.jsonl").string()},
                    dir / "server.txt");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Running out of time raises nothing here; the test finds out through Ready() and prints
        // Log().
        while (!fs::exists(dir / "mails.jsonl.ready") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~TlsServer() {
        // The guard matters: kill with a pid of -1 would signal every process the user may signal.
        // The wait reaps the child before its directory is removed.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }
    bool Ready() const { return fs::exists(dir / "mails.jsonl.ready"); }
    std::string Log() const { return ReadAll(dir / "openssl.txt") + ReadAll(dir / "server.txt"); }
    std::string Mails() const { return ReadAll(dir / "mails.jsonl"); }

    fs::path dir;
    int port = 0;
    pid_t pid = -1;
};

// One server handles all the cases in turn, so its mail file grows from case to case.
TEST(SmtpTls, MailGoesOnlyOverAVerifiedStartTlsConnectionWithTheRightLogin) {
    TlsServer server;
    ASSERT_TRUE(server.Ready()) << server.Log();
    struct Case {
        const char* what;
        bool trustTheCertificate;
        const char* password;
        bool delivered;
        const char* error;
    };
    const Case cases[] = {
        {"trusted certificate and the right login", true, "s3cret", true, ""},
        {"a certificate nobody vouches for", false, "s3cret", false, "certificate"},
        {"a wrong password", true, "wrong", false, "Login denied"},
    };
    for (const Case& c : cases) {
        SmtpAccount account;
        account.host = "127.0.0.1";
        account.port = server.port;
        account.user = "tovra";
        account.password = c.password;
        // Shorter than the 15 seconds given to WaitAll, so a stalled send can time out and report
        // before the test stops waiting.
        account.timeoutSeconds = 5;
        // The certificate is self-signed, so it can only be verified when it is itself given as
        // the authority.
        if (c.trustTheCertificate) account.caFile = (server.dir / "cert.pem").string();
        // The mail file is only appended to, so whatever follows this length later was delivered
        // by the current case.
        const std::string before = server.Mails();
        SmtpResult result;
        bool called = false;
        // The callback writes to locals of this loop pass by reference, so they are read only
        // after WaitAll has reported that the sends are done.
        SmtpClient::Instance().Send(
            account, {"tovra@example.org", "ana@example.org", "Tu diploma", "Hola", std::nullopt},
            [&](const MailMessage&, const SmtpResult& r) {
                called = true;
                result = r;
            });
        ASSERT_TRUE(SmtpClient::Instance().WaitAll(15)) << c.what;
        ASSERT_TRUE(called) << c.what;
        EXPECT_EQ(result.ok(), c.delivered) << c.what << ": " << result.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
        const std::string added = server.Mails().substr(before.size());
        if (c.delivered)
            EXPECT_NE(added.find("\"tls\": true"), std::string::npos) << c.what << ": " << added;
        else
            EXPECT_TRUE(added.empty()) << c.what << ": " << added;
        // The password never shows in what the client reports.
        EXPECT_EQ(result.error.find("s3cret"), std::string::npos);
    }
}

} // namespace
