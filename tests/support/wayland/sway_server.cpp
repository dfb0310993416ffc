/*
 * Starts a headless sway in a private temporary directory, talks to it through swaymsg, and reads
 * its JSON replies to locate windows. The constructor writes a config file. It forks sway into its
 * own process group, as uid 65534 when running as root. It then polls the runtime directory and
 * get_outputs until both sockets exist and HEADLESS-1 is listed, and only then sets ready_.
 * command, tree_json and find_window each run swaymsg through run_program with
 * client_environment(), so they reach only this instance. The destructor signals the whole group
 * and deletes the directory tree.
 */
#include "tests/support/wayland/sway_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

// merged_environment copies the variables of this process from here.
extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// The account sway runs as when we are root: it refuses to run as root.
constexpr uid_t kUnprivilegedId = 65534;

// The environment of a child: ours, with `changes` ("NAME=value") replacing
// or adding variables, and the names in `removed` dropped.
std::vector<std::string> merged_environment(const std::vector<std::string>& changes,
                                            const std::vector<std::string>& removed = {}) {
    // Keyed by name, so a later entry replaces an earlier one, and the result comes out sorted by
    // name. Entries without '=' are dropped.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text;
    }
    // Removals run before changes, so a name found in both lists ends up set.
    for (const std::string& name : removed)
        variables.erase(name);
    // A change without '=' uses its whole text as the name.
    for (const std::string& text : changes)
        variables[text.substr(0, text.find('='))] = text;
    std::vector<std::string> result;
    for (auto& [name, text] : variables)
        result.push_back(text);
    return result;
}

// The pointers point into the strings of words, which must stay alive and unresized until exec.
// The final null ends the list, as exec requires.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (std::string& word : words)
        result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

// lstat means a symlink to a directory is unlinked rather than followed. Errors are ignored and
// the directory itself is removed last.
void remove_tree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "/" + name;
            struct stat info;
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                remove_tree(child);
            else
                unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// Finds the compositor's sockets in its runtime directory.
void find_sockets(const std::string& dir, std::string* wayland_display, std::string* ipc_socket) {
    // A missing directory leaves both outputs as they were. A later matching entry overwrites an
    // earlier one.
    DIR* handle = opendir(dir.c_str());
    if (handle == nullptr)
        return;
    while (dirent* entry = readdir(handle)) {
        const std::string name = entry->d_name;
        // A name like "wayland-1.lock" is the lock file beside the socket, not the socket itself.
        const bool is_lock = name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
        if (name.rfind("wayland-", 0) == 0 && !is_lock)
            *wayland_display = name;
        else if (name.rfind("sway-ipc.", 0) == 0 && name.size() > 5 &&
                 name.compare(name.size() - 5, 5, ".sock") == 0)
            *ipc_socket = dir + "/" + name;
    }
    closedir(handle);
}

// A minimal JSON reader, enough for sway's IPC replies.
struct Json {
    // Only the field that matches type is meaningful. object keeps members in order and keeps
    // duplicates; member returns the first match.
    enum class Type { null, boolean, number, string, array, object };
    Type type = Type::null;
    bool boolean = false;
    double number = 0.0;
    std::string string;
    std::vector<Json> array;
    std::vector<std::pair<std::string, Json>> object;

    const Json* member(const std::string& name) const {
        for (const auto& [key, value] : object)
            if (key == name)
                return &value;
        return nullptr;
    }
    // text, integer and flag return an empty string, 0 or false when the member is missing or has
    // another type, so absent and zero look the same. integer truncates: 12.7 gives 12.
    std::string text(const std::string& name) const {
        const Json* value = member(name);
        return value != nullptr && value->type == Type::string ? value->string : std::string();
    }
    int integer(const std::string& name) const {
        const Json* value = member(name);
        return value != nullptr && value->type == Type::number ? static_cast<int>(value->number)
                                                               : 0;
    }
    bool flag(const std::string& name) const {
        const Json* value = member(name);
        return value != nullptr && value->type == Type::boolean && value->boolean;
    }
};

// A recursive descent parser over a referenced string; the text must outlive the parser, and at_
// is the read position.
class JsonParser {
public:
    explicit JsonParser(const std::string& text) : text_(text) {}

    // Parses the whole text as one value; false on any syntax error.
    bool parse(Json* value) {
        // Whitespace may follow the value; any other trailing text makes the parse fail.
        if (!parse_value(value, 0))
            return false;
        skip_space();
        return at_ == text_.size();
    }

private:
    // Deeper nesting than any tree sway builds means a broken reply.
    static constexpr int kMaxDepth = 256;

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool consume(const char* word) {
        const size_t length = std::strlen(word);
        if (text_.compare(at_, length, word) != 0)
            return false;
        at_ += length;
        return true;
    }
    // Encodes one code point: 0xE9 gives C3 A9, 0x20AC gives E2 82 AC, and 0x1F600 gives F0 9F 98
    // 80.
    static void append_utf8(unsigned code, std::string* out) {
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (code >> 6)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (code >> 12)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (code >> 18)));
            out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    // Reads exactly four hex digits in either case, most significant first.
    bool parse_hex4(unsigned* code) {
        if (at_ + 4 > text_.size())
            return false;
        *code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            *code <<= 4;
            if (c >= '0' && c <= '9')
                *code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                *code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                *code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Expects at_ on the opening quote. Raw control characters below 0x20 are rejected, and text
    // that runs out before the closing quote fails at the end.
    bool parse_string(std::string* out) {
        if (at_ >= text_.size() || text_[at_] != '"')
            return false;
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (at_ >= text_.size())
                return false;
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out->push_back(escaped);
                    break;
                case 'b':
                    out->push_back('\b');
                    break;
                case 'f':
                    out->push_back('\f');
                    break;
                case 'n':
                    out->push_back('\n');
                    break;
                case 'r':
                    out->push_back('\r');
                    break;
                case 't':
                    out->push_back('\t');
                    break;
                case 'u': {
                    unsigned code = 0;
                    if (!parse_hex4(&code))
                        return false;
                    // Join a surrogate pair into one code point.
                    if (code >= 0xD800 && code < 0xDC00) {
                        unsigned low = 0;
                        if (!consume("\\u") || !parse_hex4(&low) || low < 0xDC00 || low >= 0xE000)
                            return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code < 0xE000) {
                        return false;
                    }
                    append_utf8(code, out);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    // Gathers every character that can occur in a number, then lets strtod decide. "1.5e3" is
    // read, but "1-2" fails because strtod stops at the second '-'. Forms strtod accepts, such as
    // "01", are taken.
    bool parse_number(double* out) {
        const size_t begin = at_;
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        const size_t digits = at_;
        while (at_ < text_.size() && std::strchr("0123456789.eE+-", text_[at_]) != nullptr)
            ++at_;
        if (at_ == digits)
            return false;
        const std::string word = text_.substr(begin, at_ - begin);
        char* end = nullptr;
        *out = std::strtod(word.c_str(), &end);
        return end == word.c_str() + word.size();
    }
    // Every nested value adds one to depth, so hostile nesting ends after kMaxDepth levels rather
    // than exhausting the stack.
    bool parse_value(Json* value, int depth) {
        if (depth > kMaxDepth)
            return false;
        skip_space();
        if (at_ >= text_.size())
            return false;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            value->type = Json::Type::object;
            skip_space();
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return true;
            }
            for (;;) {
                skip_space();
                // Each member is parsed into a local pair and moved into the object only when
                // complete.
                std::pair<std::string, Json> member;
                if (!parse_string(&member.first))
                    return false;
                skip_space();
                if (!consume(":") || !parse_value(&member.second, depth + 1))
                    return false;
                value->object.push_back(std::move(member));
                skip_space();
                if (consume("}"))
                    return true;
                if (!consume(","))
                    return false;
            }
        }
        if (c == '[') {
            ++at_;
            value->type = Json::Type::array;
            skip_space();
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return true;
            }
            for (;;) {
                Json element;
                if (!parse_value(&element, depth + 1))
                    return false;
                value->array.push_back(std::move(element));
                skip_space();
                if (consume("]"))
                    return true;
                if (!consume(","))
                    return false;
            }
        }
        if (c == '"') {
            value->type = Json::Type::string;
            return parse_string(&value->string);
        }
        // The literals match by prefix, so in "trueX" the X is left for the caller, which then
        // fails.
        if (consume("true")) {
            value->type = Json::Type::boolean;
            value->boolean = true;
            return true;
        }
        if (consume("false")) {
            value->type = Json::Type::boolean;
            return true;
        }
        if (consume("null")) {
            value->type = Json::Type::null;
            return true;
        }
        // Any other leading character is tried as a number; a letter such as 'x' fails there.
        value->type = Json::Type::number;
        return parse_number(&value->number);
    }

    const std::string& text_;
    size_t at_ = 0;
};

// Depth-first search for a view with the app_id; `workspace` is the name of
// the nearest workspace above `node`.
const Json* find_view(const Json& node, const std::string& app_id, const std::string& workspace,
                      std::string* found_workspace) {
    // The workspace name passes down to every descendant. Nodes are checked before their children
    // and "nodes" before "floating_nodes", so the first match in that pre-order wins. A view under
    // no workspace reports an empty name.
    const std::string here = node.text("type") == "workspace" ? node.text("name") : workspace;
    const Json* id = node.member("app_id");
    if (id != nullptr && id->type == Json::Type::string && id->string == app_id) {
        *found_workspace = here;
        return &node;
    }
    for (const char* list : {"nodes", "floating_nodes"}) {
        const Json* children = node.member(list);
        if (children == nullptr || children->type != Json::Type::array)
            continue;
        for (const Json& child : children->array)
            if (const Json* view = find_view(child, app_id, here, found_workspace))
                return view;
    }
    return nullptr;
}

}  // namespace

// Runs argv with stdout into a pipe, stdin from /dev/null and stderr inherited. It collects output
// until EOF or the deadline and returns the exit status. It returns -1 on setup failure, timeout
// or death by signal; a timeout of 0.5 gives a 500 ms deadline.
int run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                std::string* output, double timeout_seconds) {
    int channel[2];
    // O_CLOEXEC keeps both pipe ends out of the program; the copy dup2 makes on fd 1 does not
    // inherit the flag and survives exec.
    if (argv.empty() || pipe2(channel, O_CLOEXEC) != 0)
        return -1;
    // Everything the child needs is built before fork, so the child only redirects and execs.
    std::vector<std::string> words = argv;
    std::vector<std::string> variables = merged_environment(environment);
    std::vector<char*> word_pointers = pointers(words);
    std::vector<char*> variable_pointers = pointers(variables);
    const pid_t pid = fork();
    if (pid < 0) {
        close(channel[0]);
        close(channel[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(channel[1], 1);
        const int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0)
            dup2(null_fd, 0);
        execvpe(word_pointers[0], word_pointers.data(), variable_pointers.data());
        // 127 reports that exec failed.
        _exit(127);
    }
    // The parent closes its write end; otherwise read would never see EOF.
    close(channel[1]);
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long>(timeout_seconds * 1000));
    bool timed_out = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd readable = {channel[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll that times out loops back, and the deadline check above ends the loop.
        if (ready <= 0)
            continue;
        char buffer[65536];
        const ssize_t count = read(channel[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // EOF or a read error ends collection.
        if (count <= 0)
            break;
        if (output != nullptr)
            output->append(buffer, static_cast<size_t>(count));
    }
    close(channel[0]);
    if (timed_out)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal, including the SIGKILL above, counts as failure.
    if (timed_out || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Each early return leaves ready_ unset. The directory is still removed by the destructor once
// base_dir_ is set.
SwayServer::SwayServer(int width, int height, int scale, const std::string& extra_config) {
    char base_template[] = "/tmp/ik-sway-XXXXXX";
    if (mkdtemp(base_template) == nullptr)
        return;
    base_dir_ = base_template;
    const bool as_root = geteuid() == 0;
    // The unprivileged compositor must reach its runtime directory and config.
    chmod(base_dir_.c_str(), 0755);
    runtime_dir = base_dir_ + "/runtime";
    log_path_ = base_dir_ + "/sway.log";
    const std::string config_path = base_dir_ + "/config";
    // The runtime directory is 0700 and belongs to whichever user sway runs as.
    if (mkdir(runtime_dir.c_str(), 0700) != 0)
        return;
    if (as_root && chown(runtime_dir.c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
        return;
    {
        std::ofstream config(config_path);
        // The config disables Xwayland, sets the headless output's size and scale, and uses normal
        // borders, which include a title bar. The caller's lines are appended last.
        config << "xwayland disable\n"
               << "output HEADLESS-1 resolution " << width << "x" << height << " scale " << scale
               << "\n"
               << "default_border normal\n"
               << extra_config << "\n";
        // Checked after all the writes; the file is closed at the end of this block, before sway
        // can read it.
        if (!config)
            return;
    }
    chmod(config_path.c_str(), 0644);

    // O_CLOEXEC applies only to this descriptor; the copies dup2 puts on 1 and 2 stay open in
    // sway.
    const int log_fd = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log_fd < 0)
        return;
    std::vector<std::string> words = {"sway", "-c", config_path};
    // The removed variables would point sway and its children at some other display or IPC socket.
    // HOME points into the temporary tree.
    std::vector<std::string> variables = merged_environment(
        {"XDG_RUNTIME_DIR=" + runtime_dir, "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
         "WLR_LIBINPUT_NO_DEVICES=1", "HOME=" + runtime_dir},
        {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "SWAYSOCK", "I3SOCK"});
    std::vector<char*> word_pointers = pointers(words);
    std::vector<char*> variable_pointers = pointers(variables);
    pid_ = fork();
    if (pid_ < 0) {
        close(log_fd);
        return;
    }
    if (pid_ == 0) {
        // A group of its own, so the destructor also stops anything sway started.
        setpgid(0, 0);
        dup2(log_fd, 1);
        dup2(log_fd, 2);
        const int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0)
            dup2(null_fd, 0);
        // Supplementary groups and the gid are dropped before the uid, since a process without
        // root can no longer change them. 126 tells this failure apart from the exec failure
        // below.
        if (as_root && (setgroups(0, nullptr) != 0 ||
                        setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
                        setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0))
            _exit(126);
        execvpe("sway", word_pointers.data(), variable_pointers.data());
        _exit(127);
    }
    close(log_fd);
    setpgid(pid_, pid_);

    // Every 50 ms for up to 10 s, this checks whether sway died, looks for both sockets and asks
    // for the outputs.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Reset so that the destructor does not signal a process already reaped.
            pid_ = -1;  // it died: the log says why
            return;
        }
        find_sockets(runtime_dir, &wayland_display, &ipc_socket);
        if (!wayland_display.empty() && !ipc_socket.empty()) {
            std::string reply;
            // swaymsg answering with HEADLESS-1 shows that the IPC socket accepts requests and the
            // output exists.
            if (run_program({"swaymsg", "-t", "get_outputs"}, client_environment(), &reply, 5.0) ==
                    0 &&
                reply.find("HEADLESS-1") != std::string::npos) {
                ready_ = true;
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Sends SIGTERM to the whole group and polls every 20 ms for 5 s, then SIGKILLs the group and
// waits. The directory tree is removed even when sway never started.
SwayServer::~SwayServer() {
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(-pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!base_dir_.empty())
        remove_tree(base_dir_);
}

// All three values are empty until the constructor has found the sockets.
std::vector<std::string> SwayServer::client_environment() const {
    return {"XDG_RUNTIME_DIR=" + runtime_dir, "WAYLAND_DISPLAY=" + wayland_display,
            "SWAYSOCK=" + ipc_socket};
}

// "--" keeps a command that begins with '-' from being read as an option. For "focus left; kill"
// the reply is an array with two objects, and every one of them must report success; an empty
// array counts as failure.
bool SwayServer::command(const std::string& text) const {
    std::string reply;
    if (run_program({"swaymsg", "--", text}, client_environment(), &reply) != 0)
        return false;
    // swaymsg answers with one {"success": ...} per command of the list.
    Json parsed;
    if (!JsonParser(reply).parse(&parsed) || parsed.type != Json::Type::array ||
        parsed.array.empty())
        return false;
    for (const Json& result : parsed.array)
        if (!result.flag("success"))
            return false;
    return true;
}

// -r asks for the raw reply. A failure returns an empty string, which find_window_in_tree then
// rejects as a parse error.
std::string SwayServer::tree_json() const {
    std::string reply;
    if (run_program({"swaymsg", "-r", "-t", "get_tree"}, client_environment(), &reply) != 0)
        return std::string();
    return reply;
}

bool SwayServer::find_window(const std::string& app_id, WindowInfo* info) const {
    return find_window_in_tree(tree_json(), app_id, info);
}

// The whole log file; empty when it cannot be opened.
std::string SwayServer::log() const {
    std::ifstream file(log_path_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Works on any get_tree text. info is written only when the view, its rect and its window_rect are
// all found.
bool find_window_in_tree(const std::string& tree_json, const std::string& app_id,
                         WindowInfo* info) {
    Json tree;
    if (!JsonParser(tree_json).parse(&tree) || tree.type != Json::Type::object)
        return false;
    std::string workspace;
    const Json* view = find_view(tree, app_id, std::string(), &workspace);
    if (view == nullptr)
        return false;
    WindowInfo result;
    result.app_id = view->text("app_id");
    result.title = view->text("name");
    result.shell = view->text("shell");
    result.border = view->text("border");
    result.visible = view->flag("visible");
    // A view under the workspace named __i3_scratch counts as in the scratchpad.
    result.in_scratchpad = workspace == "__i3_scratch";
    const Json* rect = view->member("rect");
    const Json* window_rect = view->member("window_rect");
    if (rect == nullptr || window_rect == nullptr)
        return false;
    // window_rect is the content relative to the container's rect.
    result.x = rect->integer("x") + window_rect->integer("x");
    result.y = rect->integer("y") + window_rect->integer("y");
    result.width = window_rect->integer("width");
    result.height = window_rect->integer("height");
    *info = result;
    return true;
}

}  // namespace test_support
