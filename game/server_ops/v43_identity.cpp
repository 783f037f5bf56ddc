// QNV43Identity — the credential file and the owner file in the per-user data folder.
#include "game/server_ops/v43_identity.h"

#include <filesystem>

#include "engine/core/config_file.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace QNV43Identity {

namespace fs = std::filesystem;

namespace {

constexpr size_t CREDENTIAL_BYTES = 32;
// Far above a credential or a one-key settings file: anything larger is not one of ours.
constexpr size_t MAX_FILE_BYTES = 4096;
constexpr const char* OWNER_SECTION = "identity";
constexpr const char* OWNER_KEY = "owner";

fs::path with_suffix(fs::path path, const char* suffix) {
    path += suffix;
    return path;
}

// The trimmed content of the credential file, else of its backup, whichever is first a valid credential.
std::string legacy_credential() {
    const fs::path file = engine::user_path(TOKEN);
    for (const fs::path& path : {file, with_suffix(file, ".bak")}) {
        std::string text;
        if (engine::read_file(path, text, MAX_FILE_BYTES)) {
            if (const std::string value(engine::utf8::trim_ascii_space(text)); valid_credential(value)) {
                return value;
            }
        }
    }
    return "";
}

// The stored owner id when it is valid, else "".
std::string stored_owner() {
    std::string text;
    if (!engine::read_file(engine::user_path(OWNER_FILE), text, MAX_FILE_BYTES)) {
        return "";
    }
    engine::ConfigFile config;
    config.parse(text);
    std::string owner = engine::to_text(config.get_value(OWNER_SECTION, OWNER_KEY));
    return valid_credential(owner) ? owner : "";
}

engine::WriteVerifiedOptions private_write() {
    engine::WriteVerifiedOptions options;
    options.mode = FILE_MODE;
    return options;
}

bool identity_data_exists() {
    const fs::path file = engine::user_path(TOKEN);
    return engine::file_exists(file) || engine::file_exists(with_suffix(file, ".bak")) ||
           engine::file_exists(engine::user_path(OWNER_FILE));
}

// Staging copy, flush, read-back, rename over the (absent) file, then the backup; "" on any failure.
std::string create_credential() {
    const std::string bytes = engine::secure_random_bytes(CREDENTIAL_BYTES);
    const std::string credential = bytes.size() == CREDENTIAL_BYTES ? engine::to_hex(bytes) : "";
    if (!valid_credential(credential)) {
        return "";
    }
    const fs::path file = engine::user_path(TOKEN);
    if (std::string reason = engine::write_verified(file, credential, private_write()); !reason.empty()) {
        engine::log_warning("identity: cannot store the device credential: " + reason);
        return "";
    }
    if (!engine::write_atomic(with_suffix(file, ".bak"), credential, FILE_MODE)) {
        engine::log_warning("identity: cannot copy the device credential to its backup");
        return "";
    }
    return credential;
}

} // namespace

bool valid_credential(std::string_view value) {
    return value.size() == 64 && value.find_first_not_of("0123456789abcdef") == value.npos;
}

std::string token() {
    // Identity data that exists but cannot be read is never replaced by a new identity.
    const bool existed = identity_data_exists();
    if (std::string legacy = legacy_credential(); !legacy.empty() || existed) {
        return legacy;
    }
    return create_credential();
}

void remember_owner(const std::string& owner) {
    if (!valid_credential(owner)) {
        return;
    }
    const fs::path path = engine::user_path(OWNER_FILE);
    // An owner file already there, readable or not, is an identity this never overwrites.
    if (engine::file_exists(path)) {
        if (stored_owner() != owner) {
            engine::log_warning("identity: an account owner is stored already; the new one is not kept");
        }
        return;
    }
    engine::ConfigFile config;
    config.set_value(OWNER_SECTION, OWNER_KEY, owner);
    if (std::string reason = engine::write_verified(path, config.to_text(), private_write()); !reason.empty()) {
        engine::log_warning("identity: cannot store the account owner: " + reason);
    }
}

std::string local_owner(const std::string& value) {
    if (valid_credential(value) && value == legacy_credential()) {
        if (std::string owner = stored_owner(); !owner.empty()) {
            return owner;
        }
    }
    return engine::sha256_hex(value);
}

std::string public_id() {
    const std::string credential = token();
    if (credential.empty()) {
        return "";
    }
    const std::string owner = local_owner(credential);
    return owner.size() < 32 ? "" : "vmn_" + owner.substr(0, 32);
}

} // namespace QNV43Identity
