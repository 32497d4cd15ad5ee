#pragma once
// A real WebDAV server for the cloud tests: lighttpd with its WebDAV and basic-auth modules, on a
// free loopback port, serving a folder of the test's own, with a netrc file ($NETRC) holding the
// test login. Nothing but 127.0.0.1 is ever contacted.
#include <sys/types.h>

#include <string>

namespace wgtest {

class WebDavServer {
public:
    struct Config {
        bool readOnly = false;
        std::string password = "secret";  // what the netrc file says (the server wants "secret")
    };
    // The lighttpd program, or "" when it is not installed.
    static std::string Program();

    explicit WebDavServer(const std::string& name) : WebDavServer(name, Config{}) {}
    WebDavServer(const std::string& name, Config config);
    ~WebDavServer();
    WebDavServer(const WebDavServer&) = delete;
    WebDavServer& operator=(const WebDavServer&) = delete;

    // Starts (again, on the same port); false when it did not answer in time.
    bool Start();
    void Stop();
    bool Running() const { return pid_ > 0; }

    std::string Url() const;                 // the saved-games folder, "http://127.0.0.1:PORT/games/"
    std::string Folder() const;              // where the server keeps that folder on disk
    std::string File(const std::string& name) const { return Folder() + "/" + name; }
    static constexpr const char* kLogin = "ann";

private:
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string previousNetrc_;
    bool hadNetrc_ = false;
};

} // namespace wgtest
