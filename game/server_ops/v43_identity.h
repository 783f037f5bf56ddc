// QNV43Identity — the device credential (the secret that identifies this installation to game servers and to
// the central service), the account owner id the central service returned for it, and the public player id
// derived from them. Accounts are keyed by these ids, never by the display name.
#pragma once

#include <string>
#include <string_view>

namespace QNV43Identity {

// In the per-user data folder: the credential as plain text (".bak" a copy, ".tmp" the staging copy), and
// the owner id in section "identity", key "owner". Every one of them is readable by the user only.
inline constexpr const char* TOKEN = "v18_online_identity.txt";
inline constexpr const char* OWNER_FILE = "account_owner_v76.cfg";
inline constexpr int FILE_MODE = 0600;

// Exactly 64 characters of 0-9 and a-f (credentials and owner ids alike).
bool valid_credential(std::string_view value);
// The device credential, made on first use when no identity data exists at all; "" when none can be used
// (existing identity data that cannot be read is never replaced by a new identity).
std::string token();
// Stores a valid owner id when no owner file exists yet; anything else is ignored.
void remember_owner(const std::string& owner);
// The account id of a credential: the stored owner id when value is this device's credential, else the
// lowercase hexadecimal SHA-256 of value.
std::string local_owner(const std::string& value);
// "vmn_" and the first 32 characters of local_owner(token()); "" without a credential.
std::string public_id();

} // namespace QNV43Identity
