#include "platform/GamesService.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <cctype>
#include <sstream>

#include "engine/core/FileIO.h"
#include "engine/serial/Json.h"

namespace wg::platform {

namespace fs = std::filesystem;

const char* SignInStatusName(SignInStatus s) {
    switch (s) {
        case SignInStatus::Success: return "SUCCESS";
        case SignInStatus::InternalError: return "INTERNAL_ERROR";
        case SignInStatus::Canceled: return "CANCELED";
    }
    // Reached just by a value outside the three cases. The switch has no default, so a compiler
    // can warn when a new enumerator is not handled.
    return "UNKNOWN";
}

namespace {

void GlobalInit() {
    static std::once_flag once;
    // curl wants its global setup done once before other use; call_once also makes a second thread
    // wait until the first has finished it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// NETRC wins over HOME, and a variable set to the empty string counts as unset. On an empty result
// Request leaves the search to curl, and SignIn goes on without a netrc text.
std::string NetrcPath() {
    if (const char* p = std::getenv("NETRC"); p && *p) return p;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.netrc";
    return {};
}

std::string HostOf(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    std::string rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    // A bracketed IPv6 host is cut at its ']' before the port rule below, since its own colons
    // would end it too early.
    if (!rest.empty() && rest.front() == '[') return rest.substr(1, rest.find(']') - 1);
    return rest.substr(0, rest.find(':'));
}


// Names of saved games stay plain, so they never need escaping in a URL or a file name.
bool PlainName(const std::string& name) {
    // Refusing a leading dot rules out "." and "..", and also keeps the probe files of SignIn out
    // of the listing. A slash is not among the accepted characters, so a name cannot leave the
    // folder.
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    });
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Writes the three keys that ParseMetadata reads, so a key must change in both places. The save's
// name is left out because the file name carries it.
std::vector<std::uint8_t> MetaBytes(const SavedGameInfo& meta) {
    eng::Json j = eng::Json::object();
    j["playedSeconds"] = meta.playedSeconds;
    j["description"] = meta.description;
    j["savedAt"] = meta.savedAt;
    return Bytes(j.dump(1) + "\n");
}

// A cursor over bytes it does not own. Both callbacks keep at no larger than data.size(), so the
// subtraction in ReadUpload cannot wrap around.
struct Upload {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
};

// Once the data is used up len is 0, which tells curl that the upload has ended.
size_t ReadUpload(char* out, size_t size, size_t n, void* user) {
    auto* u = static_cast<Upload*>(user);
    const size_t len = std::min(size * n, u->data.size() - u->at);
    std::copy_n(u->data.data() + u->at, len, out);
    u->at += len;
    return len;
}

// An upload may be sent again from the start (after an authentication round trip).
int SeekUpload(void* user, curl_off_t offset, int origin) {
    auto* u = static_cast<Upload*>(user);
    // An offset equal to the size is accepted, and the next read then returns 0. CANTSEEK, unlike
    // a plain failure, leaves curl free to look for another way to rewind.
    if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > u->data.size()) return CURL_SEEKFUNC_CANTSEEK;
    u->at = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// Points at the body of the Response being filled. tooLarge lets Request tell this limit from
// other write failures.
struct Download {
    std::vector<std::uint8_t>* body;
    bool tooLarge = false;
};

size_t WriteBody(char* in, size_t size, size_t n, void* user) {
    auto* d = static_cast<Download*>(user);
    // Tested before the insert, so the body never grows past the limit. Returning 0 for a chunk
    // that has bytes makes curl abort the transfer. Listings and metadata pass through here too
    // and share the limit.
    if (d->body->size() + size * n > eng::kMaxSaveBytes) {
        d->tooLarge = true;
        return 0;
    }
    d->body->insert(d->body->end(), in, in + size * n);
    return size * n;
}

// KeepAside recognises a taken name by the status number in this text, so the number must stay in
// it.
std::string Http(long status) { return "the server answered HTTP " + std::to_string(status); }

// curl has written the file through a descriptor of its own, so the file is opened again just to
// have one for fsync, which flushes the file's data whichever descriptor wrote it.
bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Eight digits, a dash and six digits, so stamps sort by time as plain text. Two calls within one
// second give the same stamp; KeepAside then adds a number.
std::string UtcStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// With exceptions switched off, broken JSON comes back as a discarded value, which is not an
// object, so info stays as the caller set it. A key that is absent or of the wrong type likewise
// leaves its field alone. Negative play time is raised to 0.
void WebDavGamesService::ParseMetadata(std::span<const std::uint8_t> bytes, SavedGameInfo& info) {
    const eng::Json j = eng::Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!j.is_object()) return;
    if (auto it = j.find("playedSeconds"); it != j.end() && it->is_number_integer()) info.playedSeconds = std::max<std::int64_t>(0, it->get<std::int64_t>());
    if (auto it = j.find("description"); it != j.end() && it->is_string()) info.description = it->get<std::string>();
    if (auto it = j.find("savedAt"); it != j.end() && it->is_number_integer()) info.savedAt = it->get<std::int64_t>();
}

std::vector<std::string> WebDavGamesService::ListingNames(std::string_view xml) {
    // Every element named "href" in any namespace prefix ("D:href", "d:href", "href"); its text
    // is the entry's path. A scan, not a pattern: the answer comes from outside and may be large.
    std::vector<std::string> out;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        std::size_t name = at + 1;
        const std::size_t close = xml.find('>', name);
        // An unclosed tag ends the scan, and the names found so far are kept.
        if (close == std::string_view::npos) break;
        std::string_view tag = xml.substr(name, close - name);
        // Drops attributes, so "D:href a=b" becomes "D:href" and then "href". A closing tag starts
        // with the slash, is cut to nothing here and so cannot match.
        tag = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        if (const auto colon = tag.find(':'); colon != std::string_view::npos) tag = tag.substr(colon + 1);
        if (tag != "href") continue;
        const std::size_t end = xml.find('<', close + 1);
        if (end == std::string_view::npos) break;
        std::string_view text = xml.substr(close + 1, end - close - 1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
        if (text.empty() || text.back() == '/') continue;  // the folder itself, or a folder in it
        // The path is split before unescaping, so an encoded slash does not count as a separator.
        // For example "/dav/a%20b" gives "a%20b" and then "a b", which PlainName refuses in
        // ListSavedGames. Without a slash, rfind gives npos, npos + 1 is 0, and the whole text
        // stays.
        text = text.substr(text.rfind('/') + 1);
        char* un = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), nullptr);
        out.emplace_back(un ? std::string(un) : std::string(text));
        curl_free(un);
        // end is the '<' of the next tag, normally the closing one; the loop goes on one character
        // after it.
        at = end;
    }
    return out;
}

// Returns the reason a URL is refused, or an empty string when it is accepted.
std::string WebDavGamesService::ValidUrl(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return "a cloud folder is a URL: http://, https:// or file://";
    std::string s = url.substr(0, scheme);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s != "http" && s != "https" && s != "file") return "the cloud folder must be an http://, https:// or file:// URL";
    // Just the part between "://" and the next slash is searched, so an '@' in the path is
    // allowed. With no slash, find gives npos, the count stays far too large, and substr takes the
    // rest.
    const std::string authority = url.substr(scheme + 3, url.find('/', scheme + 3) - (scheme + 3));
    if (authority.find('@') != std::string::npos)
        return "a login or password does not belong in the URL; put them in your netrc file";
    if (s == "file" && url.size() <= scheme + 3) return "a file:// URL needs a folder";
    return {};
}

WebDavGamesService::WebDavGamesService(std::string url) : url_(std::move(url)) {
    GlobalInit();
    // ResourceUrl and FolderPath users append names by plain concatenation, so the trailing slash
    // must be there. An empty URL becomes "/", which SignIn refuses for lack of a scheme.
    if (url_.empty() || url_.back() != '/') url_ += '/';
    file_ = url_.rfind("file://", 0) == 0 || url_.rfind("FILE://", 0) == 0;
}

std::string WebDavGamesService::FolderPath() const {
    // file://host/path or file:///path; only the local host is meant.
    std::string rest = url_.substr(7);
    const auto slash = rest.find('/');
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
    char* un = curl_easy_unescape(nullptr, rest.c_str(), static_cast<int>(rest.size()), nullptr);
    std::string out = un ? un : rest;
    curl_free(un);
    return out;
}

// The name is appended unescaped, so it must hold only characters that PlainName admits.
std::string WebDavGamesService::ResourceUrl(const std::string& name) const { return url_ + name; }

// Finds the login for host in netrc text: first the tokens are gathered without macro bodies, then
// they are walked entry by entry. The first entry for the host that has a login wins; failing
// that, the first login under "default" is used, or an empty string. With "machine a login x
// machine b login y", host b gives y.
std::string WebDavGamesService::NetrcLogin(const std::string& text, const std::string& host) {
    std::istringstream in(text);
    std::string tok, machine, login, defaultLogin;
    bool inDefault = false, match = false;
    std::string line;
    std::vector<std::string> toks;
    // macdef bodies run to the next empty line and are not tokens.
    bool inMacro = false;
    while (std::getline(in, line)) {
        if (inMacro) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) inMacro = false;
            continue;
        }
        std::istringstream ls(line);
        while (ls >> tok) {
            if (tok == "macdef") {
                inMacro = true;
                // Leaves the rest of this line out as well, which holds the macro's name.
                break;
            }
            toks.push_back(tok);
        }
    }
    for (size_t i = 0; i < toks.size(); ++i) {
        const std::string& t = toks[i];
        if (t == "machine" && i + 1 < toks.size()) {
            // A new entry closes the one before it. A matching entry without a login is passed
            // over, so a later entry for the same host can still supply one.
            if (match && !login.empty()) return login;
            match = toks[++i] == host;
            inDefault = false;
            login.clear();
        } else if (t == "default") {
            if (match && !login.empty()) return login;
            match = false;
            inDefault = true;
        } else if (t == "login" && i + 1 < toks.size()) {
            const std::string& v = toks[++i];
            if (match) login = v;
            else if (inDefault && defaultLogin.empty()) defaultLogin = v;
        } else if ((t == "password" || t == "account") && i + 1 < toks.size()) {
            // Steps over the value, so a password spelled "login" or "machine" is not taken for a
            // keyword.
            ++i;
        }
    }
    if (match && !login.empty()) return login;
    return defaultLogin;
}

// Makes one transfer on a fresh handle, so no option carries over from an earlier call. A
// non-empty error means the transfer itself failed; an HTTP status such as 404 or 500 comes back
// in status with error empty, and the caller must judge it. The buffers curl is given pointers to
// live on this stack frame until the transfer is done.
WebDavGamesService::Response WebDavGamesService::Request(const std::string& method, const std::string& url,
                                                         std::span<const std::uint8_t> upload,
                                                         const std::vector<std::string>& headers, bool withBody) const {
    Response r;
    CURL* c = curl_easy_init();
    if (!c) {
        r.error = "the network library could not start";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    Upload up{upload};
    Download down{&r.body};
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    // A server that stops answering mid-transfer is given up after 15 s without progress.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 15L);
    // A redirect comes back as its 3xx status, which the callers here treat as a failure.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    if (!file_) {
        curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
        if (const std::string netrc = NetrcPath(); !netrc.empty()) curl_easy_setopt(c, CURLOPT_NETRC_FILE, netrc.c_str());
        // With two schemes allowed, curl may first ask the server which one it takes and then send
        // the request again; this is when an upload has to be rewound through SeekUpload.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    }
    if (list) curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &down);
    if (method == "PUT") {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
        curl_easy_setopt(c, CURLOPT_READDATA, &up);
        curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, SeekUpload);
        curl_easy_setopt(c, CURLOPT_SEEKDATA, &up);
        // Lets curl announce the length up front instead of sending the body in chunks.
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.size()));
        // Read once per transfer, so a new cap applies from the next PUT. Zero or less means no
        // cap.
        if (const std::int64_t cap = maxSendSpeed_.load(); cap > 0)
            curl_easy_setopt(c, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(cap));
    } else if (method != "GET") {
        // PROPFIND, MKCOL, MOVE and the like run as an ordinary request with the method's name
        // replaced. POSTFIELDS is not copied by curl, so upload must outlive the transfer.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!upload.empty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(upload.data()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload.size()));
        }
    }
    if (!withBody) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        // A file transfer has no HTTP status and leaves 0 here; 200 lets Get and Put apply one
        // test to both kinds of folder.
        if (file_ && r.status == 0) r.status = 200;
    } else if (file_ && rc == CURLE_FILE_COULDNT_READ_FILE) {
        // A file that cannot be opened for reading counts as 404, so Get reports it as missing, as
        // it does for a server.
        r.status = 404;
    } else {
        // tooLarge comes first because curl would merely report a failed write. errbuf can be
        // empty even on failure, hence the general text for the code.
        r.error = down.tooLarge ? "the answer is larger than a save can be" : (*errbuf ? errbuf : curl_easy_strerror(rc));
    }
    // curl keeps a pointer to the list, not a copy, so it is freed after the transfer.
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    return r;
}

bool WebDavGamesService::Put(const std::string& name, std::span<const std::uint8_t> bytes, std::string* error) const {
    // The empty "Expect:" removes the header with which curl would wait for a go-ahead before
    // sending a larger body.
    Response r = Request("PUT", ResourceUrl(name), bytes, {"Content-Type: application/octet-stream", "Expect:"});
    if (!r.error.empty()) {
        if (error) *error = r.error;
        return false;
    }
    if (r.status < 200 || r.status >= 300) {
        if (error) *error = Http(r.status);
        return false;
    }
    // Done before the caller renames the file, so that a final name does not come to point at data
    // that has not reached the disk.
    if (file_ && !SyncFile(FolderPath() + name)) {
        if (error) *error = "the file " + FolderPath() + name + " could not be synced";
        return false;
    }
    return true;
}

// Replaces an existing target, by rename for files and by "Overwrite: T" for a server.
// CommitSavedGame relies on this to put a new save over the old one.
bool WebDavGamesService::Move(const std::string& from, const std::string& to, std::string* error) const {
    if (file_) {
        std::error_code ec;
        fs::rename(FolderPath() + from, FolderPath() + to, ec);
        if (ec) {
            if (error) *error = ec.message();
            return false;
        }
        // The rename is an entry in the folder, so the folder itself is synced to make it last.
        // The result is not checked, as the rename has already taken place.
        if (const int fd = ::open(FolderPath().c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        return true;
    }
    Response r = Request("MOVE", ResourceUrl(from), {}, {"Destination: " + ResourceUrl(to), "Overwrite: T"});
    if (!r.error.empty() || r.status < 200 || r.status >= 300) {
        if (error) *error = r.error.empty() ? Http(r.status) : r.error;
        return false;
    }
    return true;
}

// Unlike Move, refuses an existing target: copy_options::none reports it as an error, and
// "Overwrite: F" makes a WebDAV server answer 412.
bool WebDavGamesService::Copy(const std::string& from, const std::string& to, std::string* error) const {
    if (file_) {
        std::error_code ec;
        fs::copy_file(FolderPath() + from, FolderPath() + to, fs::copy_options::none, ec);
        if (ec) {
            if (error) *error = ec.message();
            return false;
        }
        return true;
    }
    Response r = Request("COPY", ResourceUrl(from), {}, {"Destination: " + ResourceUrl(to), "Overwrite: F"});
    if (!r.error.empty() || r.status < 200 || r.status >= 300) {
        if (error) *error = r.error.empty() ? Http(r.status) : r.error;
        return false;
    }
    return true;
}

// Used for cleanup, so it reports nothing; a file that is not there is no error either.
void WebDavGamesService::Delete(const std::string& name) const {
    if (file_) {
        std::error_code ec;
        fs::remove(FolderPath() + name, ec);
        return;
    }
    Request("DELETE", ResourceUrl(name), {}, {});
}

// Has three outcomes: the bytes, nullopt with missing set, or nullopt with the reason in error. A
// missing file leaves error untouched, so callers look at missing first.
std::optional<std::vector<std::uint8_t>> WebDavGamesService::Get(const std::string& name, bool& missing,
                                                                 std::string* error) const {
    missing = false;
    Response r = Request("GET", ResourceUrl(name), {}, {});
    if (!r.error.empty()) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    if (r.status == 404) {
        missing = true;
        return std::nullopt;
    }
    // Other 2xx answers are refused too, so partial content (206) is not taken for a whole save.
    if (r.status != 200) {
        if (error) *error = Http(r.status);
        return std::nullopt;
    }
    // A member of a local is not moved implicitly, so without std::move the whole body would be
    // copied.
    return std::move(r.body);
}

SignInStatus WebDavGamesService::SignIn(std::string* error) {
    // Cleared first and set just before the successful return, so a failed attempt leaves the
    // service signed out.
    signedIn_ = false;
    if (const std::string why = ValidUrl(url_); !why.empty()) {
        if (error) *error = why;
        return SignInStatus::Canceled;
    }
    std::string name;
    if (file_) {
        std::error_code ec;
        const std::string dir = FolderPath();
        fs::create_directories(dir, ec);
        // The folder's existence decides, not the error from create_directories, so a folder that
        // is already there will do.
        if (!fs::is_directory(dir, ec)) {
            if (error) *error = "the folder " + dir + " does not exist and cannot be made";
            return SignInStatus::InternalError;
        }
        if (const char* u = std::getenv("USER"); u && *u) name = u;
    } else {
        // Depth 0 asks about the folder itself, without its entries.
        Response r = Request("PROPFIND", url_, {}, {"Depth: 0"});
        if (r.error.empty() && r.status == 404) {
            // The folder is made on first use, as a sync client would.
            Response mk = Request("MKCOL", url_, {}, {});
            // A folder just made is treated as if the PROPFIND had found it. Any other answer to
            // MKCOL leaves the 404, which is reported below.
            if (mk.error.empty() && mk.status == 201) r.status = 207;
        }
        if (!r.error.empty()) {
            if (error) *error = r.error;
            return SignInStatus::InternalError;
        }
        if (r.status == 401 || r.status == 403) {
            if (error)
                *error = "the server refused the login (HTTP " + std::to_string(r.status) + "); check the netrc entry for " + HostOf(url_);
            return SignInStatus::InternalError;
        }
        if (r.status != 207 && r.status != 200) {
            if (error) *error = Http(r.status) + " to the folder " + url_ + "; is it a WebDAV folder?";
            return SignInStatus::InternalError;
        }
        std::string text;
        if (const std::string path = NetrcPath(); !path.empty())
            if (auto bytes = eng::ReadRegularFile(path, eng::kMaxTextBytes)) text.assign(bytes->begin(), bytes->end());
        // This finds the player's name alone; for the login itself curl reads the netrc on its
        // own.
        name = NetrcLogin(text, HostOf(url_));
    }
    // The folder must take a write, or every save would fail later.
    const std::string probe = ".waveguard-probe-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
    std::string why;
    if (!Put(probe, Bytes("probe\n"), &why)) {
        // Put can fail after the file has been made, for instance when just the sync fails, so the
        // probe is removed here as well.
        Delete(probe);
        if (error) *error = "the folder cannot be written: " + why;
        return SignInStatus::InternalError;
    }
    Delete(probe);
    {
        std::lock_guard lock(nameMutex_);
        playerName_ = name;
    }
    signedIn_ = true;
    return SignInStatus::Success;
}

void WebDavGamesService::SignOut() { signedIn_ = false; }

// Returns a copy made under the lock, so a later SignIn does not change what the caller holds.
std::string WebDavGamesService::PlayerName() const {
    std::lock_guard lock(nameMutex_);
    return playerName_;
}

bool WebDavGamesService::ListSavedGames(std::vector<SavedGameInfo>& out, std::string* error) {
    out.clear();
    std::vector<std::string> names;
    if (file_) {
        std::error_code ec;
        for (fs::directory_iterator it(FolderPath(), ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
        if (ec) {
            if (error) *error = ec.message();
            return false;
        }
    } else {
        // Depth 1 asks for the folder and its direct entries. The names come from a multi-status
        // body, so 207 is the one status accepted.
        Response r = Request("PROPFIND", url_, {}, {"Depth: 1"});
        if (!r.error.empty() || r.status != 207) {
            if (error) *error = r.error.empty() ? Http(r.status) : r.error;
            return false;
        }
        names = ListingNames(std::string_view(reinterpret_cast<const char*>(r.body.data()), r.body.size()));
    }
    for (const auto& n : names) {
        if (!PlainName(n)) continue;
        // These are metadata files and the temporary files of a commit, not saves, so a save whose
        // own name ends this way is not listed.
        if (n.size() >= 4 && (n.ends_with(".tmp") || n.ends_with(".json"))) continue;
        SavedGameInfo info;
        info.name = n;
        bool missing = false;
        // Costs one more request per save. If the metadata is missing or cannot be read, the save
        // is still listed with the defaults of SavedGameInfo.
        if (auto meta = Get(n + ".json", missing, nullptr)) ParseMetadata(*meta, info);
        out.push_back(std::move(info));
    }
    // Newest first. Equal times fall back to the name, so the order does not depend on how the
    // folder was listed.
    std::stable_sort(out.begin(), out.end(), [](const SavedGameInfo& a, const SavedGameInfo& b) {
        return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.name < b.name;
    });
    return true;
}

// Sets status just for Missing and Ok; otherwise it keeps its initial value and error holds the
// reason.
SavedGameRead WebDavGamesService::ReadSavedGame(const std::string& name) {
    SavedGameRead out;
    out.info.name = name;
    if (!PlainName(name)) {
        out.error = "\"" + name + "\" is not a saved game's name";
        return out;
    }
    bool missing = false;
    auto bytes = Get(name, missing, &out.error);
    if (missing) {
        out.status = SavedGameRead::Status::Missing;
        return out;
    }
    if (!bytes) return out;
    out.bytes = std::move(*bytes);
    // Metadata is optional: a failure here still gives Ok, and missing is not looked at again.
    if (auto meta = Get(name + ".json", missing, nullptr)) ParseMetadata(*meta, out.info);
    out.status = SavedGameRead::Status::Ok;
    return out;
}

bool WebDavGamesService::CommitSavedGame(const std::string& name, std::span<const std::uint8_t> bytes,
                                         const SavedGameInfo& meta, std::string* error) {
    if (!PlainName(name)) {
        if (error) *error = "\"" + name + "\" is not a saved game's name";
        return false;
    }
    // Process id and counter keep two commits from sharing temporary names, and the ending hides
    // them from the listing. For "a", process 12 and counter 3 this gives "a.12-3.tmp" and
    // "a.json.12-3.tmp".
    const std::string tag = "." + std::to_string(::getpid()) + "-" + std::to_string(++counter_) + ".tmp";
    const std::string tmp = name + tag, metaTmp = name + ".json" + tag;
    // The order matters: && stops at the first failure, and both uploads finish before the first
    // rename, so a failed upload leaves the old save as it was. The bytes are renamed before their
    // metadata.
    const bool ok = Put(tmp, bytes, error) && Put(metaTmp, MetaBytes(meta), error) && Move(tmp, name, error) &&
                    Move(metaTmp, name + ".json", error);
    if (!ok) {
        // Best effort: the server may be gone; a temporary name left behind is never read.
        Delete(tmp);
        Delete(metaTmp);
    }
    return ok;
}

// Copies a save to a new name beside it and returns that name, or an empty string on failure. The
// original stays in place.
std::string WebDavGamesService::KeepAside(const std::string& name, const std::string& label, std::string* error) {
    const std::string base = name + "." + label + "-" + UtcStamp();
    for (int n = 0; n < 100; ++n) {
        // The first try has no number; later ones run from "-1" to "-99".
        const std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
        if (file_) {
            std::error_code ec;
            // For a folder on disk a taken name is found here, since the file system's error text
            // carries no HTTP status for the 412 test below.
            if (fs::exists(FolderPath() + aside, ec)) continue;
        }
        std::string why;
        if (!Copy(name, aside, &why)) {
            if (why.find("412") != std::string::npos) continue;  // that name is taken
            if (error) *error = why;
            return {};
        }
        // The result is ignored because the copied bytes are usable without metadata.
        Copy(name + ".json", aside + ".json", nullptr);
        return aside;
    }
    if (error) *error = "no free name beside " + name;
    return {};
}

} // namespace wg::platform
