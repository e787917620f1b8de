#include "KelvraOscQuery.h"

#include <httplib.h>
#include <sys/socket.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "KelvraParameters.h"

namespace {

using Json = nlohmann::json;

// What one client may cost: a request's headers fit in httplib's 8 KB, a body (which only
// a refused method brings) in a few hundred bytes, and every read or write waits at most
// this long.
constexpr time_t kClientTimeoutSeconds = 1;
constexpr size_t kLargestBody = 256;
constexpr size_t kRequestsPerConnection = 8;
constexpr size_t kServerThreads = 2;
// OSCQuery's ACCESS: 0 none (a container), 3 read and write.
constexpr int kContainerAccess = 0;
constexpr int kReadWriteAccess = 3;

// The OSC type tag of each of the parameter's components: what KelvraOscReceiver takes
// for it and what a controller should send.
std::string typeTags(const KelvraParameter& parameter) {
    switch (parameter.type) {
        case KelvraParameterType::Bool:
            return "T";
        case KelvraParameterType::Int:
        case KelvraParameterType::Long:
        case KelvraParameterType::Event:
            return std::string(static_cast<size_t>(parameter.componentCount), 'i');
        default:
            return std::string(static_cast<size_t>(parameter.componentCount), 'f');
    }
}

Json valueOf(const KelvraParameter& parameter) {
    Json values = Json::array();
    for (int k = 0; k < parameter.componentCount; ++k) {
        const float value = parameter.value[static_cast<size_t>(k)];
        if (parameter.type == KelvraParameterType::Bool) {
            values.push_back(value != 0.f);
        } else if (typeTags(parameter)[0] == 'i') {
            values.push_back(static_cast<int>(value));
        } else {
            values.push_back(value);
        }
    }
    return values;
}

// One range per component, as OSCQuery's RANGE lists them; a long with choices gives its
// values as VALS.
Json rangeOf(const KelvraParameter& parameter) {
    Json ranges = Json::array();
    for (int k = 0; k < parameter.componentCount; ++k) {
        Json range = Json::object();
        if (!parameter.values.empty()) {
            range["VALS"] = parameter.values;
        } else if (parameter.hasRange) {
            range["MIN"] = parameter.minimum[static_cast<size_t>(k)];
            range["MAX"] = parameter.maximum[static_cast<size_t>(k)];
        } else if (parameter.type == KelvraParameterType::Event) {
            range["MIN"] = 0;
            range["MAX"] = 1;
        }
        ranges.push_back(range);
    }
    return ranges;
}

Json containerAt(const std::string& path) {
    return Json{{"FULL_PATH", path}, {"ACCESS", kContainerAccess}, {"CONTENTS", Json::object()}};
}

// The node at `address` under `root`, with the containers above it made as needed.
Json& nodeAt(Json& root, const std::string& address) {
    Json* node = &root;
    size_t start = 1;
    while (start <= address.size()) {
        const size_t slash = std::min(address.find('/', start), address.size());
        const std::string path = address.substr(0, slash);
        Json& contents = (*node)["CONTENTS"];
        const std::string part = address.substr(start, slash - start);
        if (!contents.contains(part)) contents[part] = containerAt(path);
        node = &contents[part];
        start = slash + 1;
    }
    return *node;
}

Json namespaceOf(const KelvraParameters& table, const std::vector<KelvraOscCommand>& commands) {
    Json root = containerAt("/");
    for (const KelvraParameter& parameter : table.entries()) {
        if (parameter.name.empty() || parameter.name.find('/') != std::string::npos) continue;
        Json& node = nodeAt(root, "/param/" + parameter.name);
        node.erase("CONTENTS");
        node["TYPE"] = typeTags(parameter);
        node["ACCESS"] = kReadWriteAccess;
        node["VALUE"] = valueOf(parameter);
        node["RANGE"] = rangeOf(parameter);
        node["DESCRIPTION"] = parameter.label.empty() ? parameter.name : parameter.label;
    }
    for (const KelvraOscCommand& command : commands) {
        Json& node = nodeAt(root, command.address);
        node.erase("CONTENTS");
        node["ACCESS"] = command.typeTags.empty() ? kContainerAccess : kReadWriteAccess;
        if (!command.typeTags.empty()) node["TYPE"] = command.typeTags;
        node["DESCRIPTION"] = command.description;
    }
    return root;
}

// The node a request's path names, or null. A path is the node's FULL_PATH, with or
// without a slash at the end.
const Json* findNode(const Json& root, std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    const Json* node = &root;
    size_t start = 1;
    while (start < path.size() + 1 && path != "/") {
        const size_t slash = std::min(path.find('/', start), path.size());
        const auto contents = node->find("CONTENTS");
        if (contents == node->end()) return nullptr;
        const auto child = contents->find(path.substr(start, slash - start));
        if (child == contents->end()) return nullptr;
        node = &*child;
        start = slash + 1;
    }
    return node;
}

}  // namespace

struct KelvraOscQuery::Server {
    httplib::Server http;
    std::thread listener;
    int port = 0;
    std::mutex published;
    std::shared_ptr<const Json> names = std::make_shared<const Json>(containerAt("/"));
    Json hostInfo;
    // What the published namespace was made from.
    uint64_t tableChanges = ~uint64_t{0};
    size_t tableSize = 0, commandCount = 0;

    std::shared_ptr<const Json> current() {
        std::lock_guard<std::mutex> lock(published);
        return names;
    }
    void answer(const httplib::Request& request, httplib::Response& response);
};

void KelvraOscQuery::Server::answer(const httplib::Request& request, httplib::Response& response) {
    // OSCQuery asks for one attribute, or the host's information, by a bare query word.
    std::string query;
    if (!request.params.empty()) query = request.params.begin()->first;
    if (query == "HOST_INFO") {
        response.set_content(hostInfo.dump(), "application/json");
        return;
    }
    const std::shared_ptr<const Json> root = current();
    const Json* node = findNode(*root, request.path);
    if (node == nullptr) {
        response.status = 404;
        return;
    }
    if (query.empty()) {
        response.set_content(node->dump(), "application/json");
    } else if (node->contains(query)) {
        response.set_content(Json{{query, (*node)[query]}}.dump(), "application/json");
    } else {
        response.status = 204;
    }
}

KelvraOscQuery::KelvraOscQuery() = default;

KelvraOscQuery::~KelvraOscQuery() {
    if (server_ == nullptr) return;
    server_->http.stop();
    if (server_->listener.joinable()) server_->listener.join();
}

bool KelvraOscQuery::open(const std::string& host, int port, int oscPort, const std::string& name,
                          std::string& reason) {
    auto server = std::make_unique<Server>();
    httplib::Server& http = server->http;
    http.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    http.set_read_timeout(kClientTimeoutSeconds, 0);
    http.set_write_timeout(kClientTimeoutSeconds, 0);
    http.set_keep_alive_timeout(kClientTimeoutSeconds);
    http.set_keep_alive_max_count(kRequestsPerConnection);
    http.set_payload_max_length(kLargestBody);
    // Address reuse only for a port left in TIME_WAIT: httplib's default also sets
    // SO_REUSEPORT, which would let a second server share a port already listened on.
    http.set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    Server* serving = server.get();
    http.Get(".*", [serving](const httplib::Request& request, httplib::Response& response) {
        serving->answer(request, response);
    });
    const auto refuse = [](const httplib::Request&, httplib::Response& response) {
        response.status = 405;
        response.set_header("Allow", "GET");
    };
    http.Post(".*", refuse);
    http.Put(".*", refuse);
    http.Patch(".*", refuse);
    http.Delete(".*", refuse);
    http.Options(".*", refuse);
    if (port == 0) {
        server->port = http.bind_to_any_port(host);
    } else if (http.bind_to_port(host, port)) {
        server->port = port;
    }
    if (server->port <= 0) {
        reason = "cannot listen on " + host + ":" + std::to_string(port) +
                 " (in use, or not an address of this machine)";
        return false;
    }
    server->hostInfo = Json{{"NAME", name},
                            {"OSC_IP", host},
                            {"OSC_PORT", oscPort},
                            {"OSC_TRANSPORT", "UDP"},
                            {"EXTENSIONS",
                             {{"ACCESS", true},
                              {"VALUE", true},
                              {"RANGE", true},
                              {"DESCRIPTION", true},
                              {"TYPE", true},
                              {"FULL_PATH", true},
                              {"CONTENTS", true}}}};
    server->listener = std::thread([serving] { serving->http.listen_after_bind(); });
    // Until the loop runs, a stop() would not reach it and the listener would never end.
    while (!http.is_running()) std::this_thread::yield();
    server_ = std::move(server);
    return true;
}

bool KelvraOscQuery::isOpen() const {
    return server_ != nullptr;
}

int KelvraOscQuery::getPort() const {
    return server_ == nullptr ? 0 : server_->port;
}

void KelvraOscQuery::publish(const KelvraParameters& table,
                             const std::vector<KelvraOscCommand>& commands) {
    if (server_ == nullptr) return;
    Server& server = *server_;
    if (server.tableChanges == table.changeCount() && server.tableSize == table.entries().size() &&
        server.commandCount == commands.size())
        return;
    server.tableChanges = table.changeCount();
    server.tableSize = table.entries().size();
    server.commandCount = commands.size();
    auto names = std::make_shared<const Json>(namespaceOf(table, commands));
    std::lock_guard<std::mutex> lock(server.published);
    server.names = std::move(names);
}
