// V45Production — the configuration file and the storage service's health check at start-up, the peers'
// times, and the event log with its error sink.
#include "game/server_ops/v45_production.h"

#include <cstdio>
#include <cstdlib>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/http/http_client.h"
#include "game/core/v73_platform.h"
#include "game/server_ops/v43_release.h"
#include "game/server_ops/v45_events.h"

namespace {

constexpr size_t MAX_CONFIG_BYTES = size_t{1} << 20;

std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The object in the file named by VMN_CONFIG; false when unset, unreadable or anything but a JSON object.
bool read_config(engine::Variant& out) {
    const std::string path = env_text("VMN_CONFIG");
    std::string text;
    if (path.empty() || !engine::read_file(path, text, MAX_CONFIG_BYTES)) {
        return false;
    }
    engine::Variant parsed;
    if (!engine::parse_json(text, parsed, {.max_bytes = MAX_CONFIG_BYTES}) || !parsed.is_object()) {
        return false;
    }
    out = std::move(parsed);
    return true;
}

// A whole number 1..65535, else the default: a mistyped port must not point the check somewhere else.
int storage_port(const engine::Variant& config) {
    const engine::Variant& value = engine::field(config, "storage_port");
    if (!engine::is_number(value)) {
        return V45Production::DEFAULT_STORAGE_PORT;
    }
    const double number = engine::to_float(value);
    if (number != static_cast<double>(engine::to_int(value)) || number < 1 || number > 65535) {
        return V45Production::DEFAULT_STORAGE_PORT;
    }
    return static_cast<int>(number);
}

} // namespace

V45Production::V45Production() : Node(std::string(CLASS_NAME)), error_sink_(std::make_shared<v45_events::ErrorSink>()) {
    // The log and the peers' times are kept while the game is paused.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
}

V45Production::~V45Production() {
    v45_events::remove(error_sink_);
}

void V45Production::_enter_tree() {
    engine::SceneTree* tree = get_tree();
    production = tree->has_user_arg("--production");
    // The network add-on is created after this service: its signals are joined when it enters the tree.
    network_watch_ = tree->node_added.connect(life(), [this](engine::Node* node) { watch_network(node); });
    watch_network(tree->autoload<V7Network>());
    if (!production) {
        v45_events::install(error_sink_);
        return;
    }
    if (const std::string data_dir = env_text("VMN_DATA_DIR"); !data_dir.empty()) {
        log_path = std::filesystem::path(data_dir) / "events.jsonl";
    }
    if (!read_config(config)) {
        std::fputs("Production configuration is invalid\n", stderr);
        std::fflush(stderr);
        tree->quit(EXIT_STORAGE_NOT_READY);
        return;
    }
    const int port = storage_port(config);
    storage_ok_ = check_storage_health(port, env_text("VMN_STORAGE_TOKEN"));
    if (!storage_ok_) {
        std::fprintf(stderr, "quarnel: the storage service on 127.0.0.1:%d did not answer its health check\n", port);
        std::fflush(stderr);
        log_event("database_unavailable", engine::Variant::object(), true);
        tree->quit(EXIT_STORAGE_NOT_READY);
        return;
    }
    v45_events::install(error_sink_);
}

void V45Production::_exit_tree() {
    v45_events::remove(error_sink_);
}

void V45Production::_process(double) {
    drain_error_sink();
}

int64_t V45Production::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

void V45Production::watch_network(engine::Node* node) {
    auto* network = dynamic_cast<V7Network*>(node);
    if (network == nullptr || network_watched_) {
        return;
    }
    network_watched_ = true;
    if (get_tree() != nullptr) {
        get_tree()->node_added.disconnect(network_watch_);
    }
    network->multiplayer.peer_connected.connect(life(), [this](int peer) {
        const int64_t now = now_ms();
        connected[peer] = now;
        activity[peer] = now;
        if (production) {
            log_event("player_connect", engine::Variant{{"peer", peer}});
        }
    });
    network->multiplayer.peer_disconnected.connect(life(), [this](int peer) { on_disconnect(peer); });
    network->player_left.connect(life(), [this](int peer) { on_disconnect(peer); });
    // Leaving or losing the session drops every connection at once, without a signal per peer.
    network->session_ended.connect(life(), [this](const std::string&) {
        connected.clear();
        activity.clear();
    });
}

void V45Production::touch(int peer) {
    activity[peer] = now_ms();
}

void V45Production::on_disconnect(int peer) {
    connected.erase(peer);
    activity.erase(peer);
}

bool V45Production::server_side() const {
    const engine::SceneTree* tree = get_tree();
    return production || (tree != nullptr && tree->has_user_arg("--server"));
}

std::filesystem::path V45Production::log_destination(const std::string& event, bool failure) const {
    const std::filesystem::path journal = log_path.empty() ? engine::user_path("v45_events.jsonl") : log_path;
    if (!server_side()) {
        return journal;
    }
    return journal.parent_path() / (v45_events::category(event, failure) + ".log");
}

void V45Production::log_event(const std::string& event, const engine::Variant& context, bool failure) {
    if (failure) {
        errors = engine::saturating_add(errors, 1);
    }
    const engine::SceneTree* tree = get_tree();
    const double wall = tree != nullptr ? tree->clock().unix_time() : 0.0;
    if (production && v45_events::is_public_kind(event)) {
        public_activity.push_back(
            engine::Variant{{"id", engine::to_hex(engine::secure_random_bytes(16))}, {"event", event}, {"time", wall}});
        while (public_activity.size() > PUBLIC_KEPT) {
            public_activity.pop_front();
        }
    }
    const V73Platform* platform = tree != nullptr ? tree->autoload<V73Platform>() : nullptr;
    const engine::Variant line{
        {"at", v45_events::utc_stamp(tree != nullptr ? tree->clock().unix_time_ms() : 0)},
        {"event", event},
        {"version", QNV43Release::GAME_VERSION},
        {"platform", platform != nullptr ? platform->id() : std::string("unknown")},
        {"side", server_side() ? "server" : "client"},
        {"scene", client_scene},
        {"context", v45_events::safe_log_context(context)},
    };
    v45_events::append_line(log_destination(event, failure), engine::canonical_json(line));
}

void V45Production::drain_error_sink() {
    for (const engine::Variant& report : error_sink_->take()) {
        log_event("engine_error", report, engine::int_field(report, "type") != v45_events::ErrorSink::WARNING);
    }
}

bool V45Production::check_storage_health(int port, const std::string& token, int deadline_ms) {
    if (port < 1 || port > 65535) {
        return false;
    }
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/health";
    request.content_type = "application/json";
    request.headers = {{"Authorization", "Bearer " + token}};
    request.deadline_ms = deadline_ms;
    request.max_response_bytes = MAX_CONFIG_BYTES;
    const engine::HttpResponse response = engine::http_request(request);
    if (response.status != 200) {
        return false;
    }
    engine::Variant answer;
    if (!engine::parse_json(response.body, answer) || !answer.is_object()) {
        return false;
    }
    const engine::Variant& ok = engine::field(answer, "ok");
    return ok.is_boolean() && engine::to_bool(ok);
}
