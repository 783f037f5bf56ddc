// V45Production — the configuration file and the storage service's health check at start-up.
#include "game/server_ops/v45_production.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/http/http_client.h"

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

void V45Production::_enter_tree() {
    engine::SceneTree* tree = get_tree();
    production = tree->has_user_arg("--production");
    if (!production) {
        return;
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
        tree->quit(EXIT_STORAGE_NOT_READY);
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
