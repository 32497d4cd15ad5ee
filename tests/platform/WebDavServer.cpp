/*
 * Runs a private lighttpd process whose files all live in one temporary folder. The constructor
 * picks a port, writes the configuration, the user list and a netrc file, and points the NETRC
 * variable of the whole process at the latter. Start then forks the server and waits until the
 * port accepts a connection, while Stop kills and reaps it but keeps port and files, so Start can
 * follow again. The destructor stops the server before it puts the earlier NETRC value back.
 */
#include "platform/WebDavServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"

namespace wgtest {

namespace {

// Binding to port 0 makes the kernel pick an unused port. The socket is closed again so that
// lighttpd can bind that number itself; 0 means failure, and Start refuses to run with it.
int FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    // getsockname overwrites the zero port in the address with the one the kernel assigned, in
    // network byte order.
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// A completed connect shows that something listens on the port; no HTTP request is sent.
bool Answers(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

} // namespace

// Both an executable program and the WebDAV module file must exist, otherwise the result is empty
// and Start returns false.
std::string WebDavServer::Program() {
    for (const char* p : {"/usr/sbin/lighttpd", "/usr/local/sbin/lighttpd", "/usr/bin/lighttpd"})
        if (::access(p, X_OK) == 0 && std::filesystem::exists("/usr/lib/lighttpd/mod_webdav.so")) return p;
    return {};
}

WebDavServer::WebDavServer(const std::string& name, Config config) : dir_(TempDir(name)), port_(FreeLoopbackPort()) {
    // Must exist before the files below are opened, since ofstream does not create directories.
    std::filesystem::create_directories(dir_ + "/root/games");
    std::ofstream(dir_ + "/users") << kLogin << ":secret\n";
    std::ofstream conf(dir_ + "/lighttpd.conf");
    conf << "server.document-root = \"" << dir_ << "/root\"\n"
         << "server.bind = \"127.0.0.1\"\n"
         << "server.port = " << port_ << "\n"
         << "server.errorlog = \"" << dir_ << "/error.log\"\n"
         << "server.modules = (\"mod_webdav\", \"mod_auth\", \"mod_authn_file\")\n"
         // The tests change files behind the server's back: nothing of them may be cached.
         << "server.stat-cache-engine = \"disable\"\n"
         << "webdav.activate = \"enable\"\n"
         << "webdav.is-readonly = \"" << (config.readOnly ? "enable" : "disable") << "\"\n"
         << "auth.backend = \"plain\"\n"
         << "auth.backend.plain.userfile = \"" << dir_ << "/users\"\n"
         << "auth.require = (\"/\" => (\"method\" => \"basic\", \"realm\" => \"games\", \"require\" => \"valid-user\"))\n";
    // Flushes the configuration now; lighttpd reads it by path in Start.
    conf.close();
    // This password comes from config while the one in the users file is fixed, so a test can
    // provoke a refused login by choosing another.
    std::ofstream(dir_ + "/netrc") << "machine 127.0.0.1\n  login " << kLogin << "\n  password " << config.password << "\n";
    // The value is copied because setenv may invalidate the pointer, and the flag tells an unset
    // variable from an empty one.
    if (const char* n = std::getenv("NETRC")) {
        hadNetrc_ = true;
        previousNetrc_ = n;
    }
    ::setenv("NETRC", (dir_ + "/netrc").c_str(), 1);
}

WebDavServer::~WebDavServer() {
    Stop();
    if (hadNetrc_) ::setenv("NETRC", previousNetrc_.c_str(), 1);
    else ::unsetenv("NETRC");
}

// Returns true at once when already running. Otherwise it tries up to 500 times with 10 ms pauses,
// about 5 seconds.
bool WebDavServer::Start() {
    if (pid_ > 0) return true;
    const std::string program = Program();
    if (program.empty() || port_ == 0) return false;
    const std::string conf = dir_ + "/lighttpd.conf";
    pid_ = ::fork();
    // The -D option keeps lighttpd in the foreground, so pid_ is the server itself. If execl
    // fails, _exit ends the child without running the exit handlers inherited from the test
    // process.
    if (pid_ == 0) {
        ::execl(program.c_str(), program.c_str(), "-D", "-f", conf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 500; ++i) {
        if (Answers(port_)) return true;
        int status = 0;
        // With WNOHANG this reports a child that has already ended, so a failed start returns
        // early. The child is reaped by then, and pid_ is cleared so that Stop cannot signal a
        // reused process number.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
    return false;
}

void WebDavServer::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Reset only after waitpid has reaped the child; port_ stays, so the URL is still valid after
    // a restart.
    pid_ = -1;
}

std::string WebDavServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/games/"; }
std::string WebDavServer::Folder() const { return dir_ + "/root/games"; }

} // namespace wgtest
